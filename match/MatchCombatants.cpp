// Placeholder: a match without combatants, until the player and the bots join it.
#include "match/MatchCombatants.h"

MatchCombatants::MatchCombatants(float, float) {}

void MatchCombatants::Draw() {}

void MatchCombatants::Update(float) {}

bool MatchCombatants::CheckWinner(float, sf::Text&) { return false; }
