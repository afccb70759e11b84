/* What the end-to-end scripts cannot do with xdotool and ImageMagick alone,
 * built by lib.bash on first use:
 *   send WINDOW EVENT...          send events to a window all in one flush:
 *                                 "close" (the close box's request, as a
 *                                 window manager sends it) or a key's X name
 *                                 ("f", "p", "Escape": its press and release)
 *   grab X Y W H FILE.ppm         save a rectangle of the screen
 *   colours FILE.ppm X Y W H      count pixels of a rectangle by colour class
 *   figures FILE.ppm X Y W H MIN  count red blobs of at least MIN pixels
 *   inkbox FILE.ppm X Y W H       the box around the white pixels of a
 *                                 rectangle: LEFT TOP RIGHT BOTTOM, inclusive
 *   diff A.ppm B.ppm X Y W H      count pixels that differ visibly
 *   kept A.ppm B.ppm X Y W H      count white pixels of A still white in B
 *   shift A.ppm B.ppm X Y W H R   how far a rectangle of A moved in B: the
 *                                 move DX DY (each -R to R) under which the
 *                                 two match best
 *   peak FILE.wav FROM TO         loudest 16-bit sample between two byte offsets
 *   silent ADDRESS PORT           take UDP datagrams to ADDRESS:PORT (an IPv4
 *                                 address of this machine) and never answer:
 *                                 a name server that keeps its askers
 *                                 waiting; prints "listening" once bound and
 *                                 runs until it is killed
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
    int Width;
    int Height;
    unsigned char* Rgb;
} Picture;

static void Die(const char* message, const char* detail)
{
    fprintf(stderr, "e2e-helper: %s %s\n", message, detail ? detail : "");
    exit(2);
}

/* Reads a binary PPM (P6, maxval 255) as ImageMagick writes it. */
static Picture ReadPpm(const char* path)
{
    Picture p = {0, 0, NULL};
    FILE* f = fopen(path, "rb");
    if (!f)
        Die("cannot open", path);
    int maxval = 0;
    char magic[3] = {0};
    if (fscanf(f, "%2s %d %d %d", magic, &p.Width, &p.Height, &maxval) != 4 || strcmp(magic, "P6") != 0 ||
        maxval != 255)
        Die("not a P6 picture with maxval 255:", path);
    fgetc(f);
    size_t size = (size_t)p.Width * (size_t)p.Height * 3u;
    p.Rgb = malloc(size);
    if (!p.Rgb || fread(p.Rgb, 1, size, f) != size)
        Die("short picture", path);
    fclose(f);
    return p;
}

/* Clips the rectangle to the picture. */
static void Clip(const Picture* p, int* x, int* y, int* w, int* h)
{
    if (*x < 0) { *w += *x; *x = 0; }
    if (*y < 0) { *h += *y; *y = 0; }
    if (*x + *w > p->Width) *w = p->Width - *x;
    if (*y + *h > p->Height) *h = p->Height - *y;
    if (*w < 0) *w = 0;
    if (*h < 0) *h = 0;
}

static const unsigned char* At(const Picture* p, int x, int y)
{
    return p->Rgb + ((size_t)y * (size_t)p->Width + (size_t)x) * 3u;
}

/* An X server under load now and then refuses or resets a new connection;
 * a few tries a tenth of a second apart get through. */
static Display* OpenDisplay(void)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        Display* display = XOpenDisplay(NULL);
        if (display)
            return display;
        struct timespec pause = {0, 100000000L};
        nanosleep(&pause, NULL);
    }
    Die("cannot open the display", NULL);
    return NULL;
}

static int Max3(int a, int b, int c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
static int Min3(int a, int b, int c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }

/* The colour classes the scripts look for. A pixel may be in no class. */
static int IsWhite(const unsigned char* c) { return c[0] >= 235 && c[1] >= 235 && c[2] >= 235; }
static int IsBlack(const unsigned char* c) { return Max3(c[0], c[1], c[2]) < 16; }
static int IsRed(const unsigned char* c) { return c[0] >= 90 && c[0] > 2 * c[1] + 20 && c[0] > 2 * c[2] + 20; }
static int IsGreen(const unsigned char* c) { return c[1] >= 50 && c[1] > c[0] + 25 && c[1] > c[2] + 25; }
static int IsBlue(const unsigned char* c) { return c[2] >= 50 && c[2] > c[0] + 25 && c[2] > c[1] + 25; }
/* Brown and sand: red over green over blue, not a pure red. */
static int IsBrown(const unsigned char* c)
{
    return c[0] >= 50 && c[0] > c[1] + 12 && c[1] > c[2] + 6 && !IsRed(c);
}
static int IsGrey(const unsigned char* c)
{
    int hi = Max3(c[0], c[1], c[2]);
    return hi >= 40 && hi - Min3(c[0], c[1], c[2]) <= 20 && !IsWhite(c);
}

static int Colours(int argc, char** argv)
{
    if (argc != 7)
        Die("usage: colours FILE.ppm X Y W H", NULL);
    Picture p = ReadPpm(argv[2]);
    int x0 = atoi(argv[3]), y0 = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
    Clip(&p, &x0, &y0, &w, &h);
    long total = 0, white = 0, black = 0, red = 0, green = 0, blue = 0, brown = 0, grey = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const unsigned char* c = At(&p, x, y);
            ++total;
            white += IsWhite(c);
            black += IsBlack(c);
            red += IsRed(c);
            green += IsGreen(c);
            blue += IsBlue(c);
            brown += IsBrown(c);
            grey += IsGrey(c);
        }
    printf("total=%ld white=%ld black=%ld red=%ld green=%ld blue=%ld brown=%ld grey=%ld\n", total, white, black,
           red, green, blue, brown, grey);
    return 0;
}

/* Four-connected red regions, filled with an explicit stack. */
static int Figures(int argc, char** argv)
{
    if (argc != 8)
        Die("usage: figures FILE.ppm X Y W H MIN", NULL);
    Picture p = ReadPpm(argv[2]);
    int x0 = atoi(argv[3]), y0 = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
    long minimum = atol(argv[7]);
    Clip(&p, &x0, &y0, &w, &h);
    unsigned char* seen = calloc((size_t)w * (size_t)h + 1u, 1);
    int* stack = malloc(sizeof(int) * ((size_t)w * (size_t)h + 1u));
    if (!seen || !stack)
        Die("out of memory", NULL);
    int count = 0;
    for (int start = 0; start < w * h; ++start) {
        if (seen[start] || !IsRed(At(&p, x0 + start % w, y0 + start / w)))
            continue;
        long area = 0;
        int top = 0;
        stack[top++] = start;
        seen[start] = 1;
        while (top > 0) {
            int i = stack[--top];
            ++area;
            int x = i % w, y = i / w;
            int next[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1, y + 1 < h ? i + w : -1};
            for (int k = 0; k < 4; ++k) {
                int j = next[k];
                if (j >= 0 && !seen[j] && IsRed(At(&p, x0 + j % w, y0 + j / w))) {
                    seen[j] = 1;
                    stack[top++] = j;
                }
            }
        }
        count += area >= minimum;
    }
    printf("%d\n", count);
    return 0;
}

static int InkBox(int argc, char** argv)
{
    if (argc != 7)
        Die("usage: inkbox FILE.ppm X Y W H", NULL);
    Picture p = ReadPpm(argv[2]);
    int x0 = atoi(argv[3]), y0 = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
    Clip(&p, &x0, &y0, &w, &h);
    int left = x0 + w, top = y0 + h, right = x0 - 1, bottom = y0 - 1;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (IsWhite(At(&p, x, y))) {
                left = x < left ? x : left;
                right = x > right ? x : right;
                top = y < top ? y : top;
                bottom = y > bottom ? y : bottom;
            }
    if (right < left)
        Die("no white pixels in the rectangle of", argv[2]);
    printf("%d %d %d %d\n", left, top, right, bottom);
    return 0;
}

static int Diff(int argc, char** argv)
{
    if (argc != 8)
        Die("usage: diff A.ppm B.ppm X Y W H", NULL);
    Picture a = ReadPpm(argv[2]);
    Picture b = ReadPpm(argv[3]);
    if (a.Width != b.Width || a.Height != b.Height) {
        printf("%d\n", a.Width * a.Height);
        return 0;
    }
    int x0 = atoi(argv[4]), y0 = atoi(argv[5]), w = atoi(argv[6]), h = atoi(argv[7]);
    Clip(&a, &x0, &y0, &w, &h);
    long differing = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const unsigned char* p = At(&a, x, y);
            const unsigned char* q = At(&b, x, y);
            differing += abs(p[0] - q[0]) > 24 || abs(p[1] - q[1]) > 24 || abs(p[2] - q[2]) > 24;
        }
    printf("%ld\n", differing);
    return 0;
}

/* How much of a white drawing in A (a text) is still there in B. */
static int Kept(int argc, char** argv)
{
    if (argc != 8)
        Die("usage: kept A.ppm B.ppm X Y W H", NULL);
    Picture a = ReadPpm(argv[2]);
    Picture b = ReadPpm(argv[3]);
    if (a.Width != b.Width || a.Height != b.Height) {
        printf("0\n");
        return 0;
    }
    int x0 = atoi(argv[4]), y0 = atoi(argv[5]), w = atoi(argv[6]), h = atoi(argv[7]);
    Clip(&a, &x0, &y0, &w, &h);
    long kept = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            kept += IsWhite(At(&a, x, y)) && IsWhite(At(&b, x, y));
    printf("%ld\n", kept);
    return 0;
}

/* A picture's brightness less its average over the 31 x 31 pixels around
 * each pixel: what is left are the shapes (block edges, shadows), without
 * the light, which falls off smoothly around the eye and stays where it is
 * on the screen while the view moves. */
static int* Detail(const Picture* p)
{
    const int w = p->Width, h = p->Height, half = 15;
    /* Sums of the brightness above and left of each point, one row and one
     * column larger than the picture. */
    long* sums = calloc((size_t)(w + 1) * (size_t)(h + 1), sizeof *sums);
    int* detail = calloc((size_t)w * (size_t)h, sizeof *detail);
    if (!sums || !detail)
        Die("out of memory", NULL);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* c = At(p, x, y);
            sums[(size_t)(y + 1) * (size_t)(w + 1) + (size_t)(x + 1)] =
                c[0] + c[1] + c[2] + sums[(size_t)y * (size_t)(w + 1) + (size_t)(x + 1)] +
                sums[(size_t)(y + 1) * (size_t)(w + 1) + (size_t)x] - sums[(size_t)y * (size_t)(w + 1) + (size_t)x];
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int left = x - half < 0 ? 0 : x - half, right = x + half + 1 > w ? w : x + half + 1;
            const int top = y - half < 0 ? 0 : y - half, bottom = y + half + 1 > h ? h : y + half + 1;
            const long area = (long)(right - left) * (bottom - top);
            const long sum = sums[(size_t)bottom * (size_t)(w + 1) + (size_t)right] -
                             sums[(size_t)top * (size_t)(w + 1) + (size_t)right] -
                             sums[(size_t)bottom * (size_t)(w + 1) + (size_t)left] +
                             sums[(size_t)top * (size_t)(w + 1) + (size_t)left];
            const unsigned char* c = At(p, x, y);
            detail[(size_t)y * (size_t)w + (size_t)x] = (int)(c[0] + c[1] + c[2] - sum / area);
        }
    free(sums);
    return detail;
}

/* The move (dx, dy) under which the detail of A's rectangle and of B's
 * rectangle moved by it differ least (every other pixel); the moved
 * rectangle must stay inside B. The world seen from a camera that moves
 * over it moves nearly as a whole, so this tells which way the view went. */
static int Shift(int argc, char** argv)
{
    if (argc != 9)
        Die("usage: shift A.ppm B.ppm X Y W H R", NULL);
    Picture a = ReadPpm(argv[2]);
    Picture b = ReadPpm(argv[3]);
    int x0 = atoi(argv[4]), y0 = atoi(argv[5]), w = atoi(argv[6]), h = atoi(argv[7]), r = atoi(argv[8]);
    if (a.Width != b.Width || a.Height != b.Height || r < 0 || x0 - r < 0 || y0 - r < 0 ||
        x0 + w + r > a.Width || y0 + h + r > a.Height || w <= 0 || h <= 0)
        Die("shift: the rectangle, moved by up to R, must lie inside both pictures", NULL);
    int* detailA = Detail(&a);
    int* detailB = Detail(&b);
    long best = -1;
    int bestX = 0, bestY = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            long sum = 0;
            for (int y = y0; y < y0 + h && (best < 0 || sum <= best); y += 2)
                for (int x = x0; x < x0 + w; x += 2)
                    sum += abs(detailA[(size_t)y * (size_t)a.Width + (size_t)x] -
                               detailB[(size_t)(y + dy) * (size_t)b.Width + (size_t)(x + dx)]);
            /* Of equal ones, the smallest move. */
            if (best < 0 || sum < best || (sum == best && abs(dx) + abs(dy) < abs(bestX) + abs(bestY))) {
                best = sum;
                bestX = dx;
                bestY = dy;
            }
        }
    printf("%d %d\n", bestX, bestY);
    return 0;
}

/* The output is set to 16-bit samples (sample-type = int16) by the scripts. */
static int Peak(int argc, char** argv)
{
    if (argc != 5)
        Die("usage: peak FILE.wav FROM TO", NULL);
    FILE* f = fopen(argv[2], "rb");
    if (!f)
        Die("cannot open", argv[2]);
    long from = atol(argv[3]) & ~1L, to = atol(argv[4]);
    if (fseek(f, from, SEEK_SET) != 0)
        Die("cannot seek in", argv[2]);
    int peak = 0;
    unsigned char sample[2];
    for (long at = from; at + 1 < to && fread(sample, 1, 2, f) == 2; at += 2) {
        int value = (short)(sample[0] | (sample[1] << 8));
        if (abs(value) > peak)
            peak = abs(value);
    }
    fclose(f);
    printf("%d\n", peak);
    return 0;
}

/* WM_DELETE_WINDOW the way a window manager sends it when the close box is
 * clicked; xdotool's windowclose destroys the window instead. */
static void SendClose(Display* display, Window window)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

/* A key's press and release, at the given time and 100 ms later (far enough
 * apart that the release is not taken for a key repeat). */
static void SendKey(Display* display, Window window, const char* name, Time time)
{
    KeySym symbol = XStringToKeysym(name);
    if (symbol == NoSymbol)
        Die("no such key:", name);
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, symbol);
    event.xkey.type = KeyPress;
    event.xkey.time = time;
    XSendEvent(display, window, False, NoEventMask, &event);
    event.xkey.type = KeyRelease;
    event.xkey.time = time + 100;
    XSendEvent(display, window, False, NoEventMask, &event);
}

/* Every event is queued in this connection and flushed at once, so the game
 * finds them all pending in one frame. */
static int Send(int argc, char** argv)
{
    if (argc < 4)
        Die("usage: send WINDOW EVENT...", NULL);
    Display* display = OpenDisplay();
    Window window = (Window)strtoul(argv[2], NULL, 0);
    Time time = 1000;
    for (int i = 3; i < argc; ++i, time += 200) {
        if (strcmp(argv[i], "close") == 0)
            SendClose(display, window);
        else
            SendKey(display, window, argv[i], time);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

/* Reads the screen's pixels straight from the X server: much faster than a
 * screenshot tool, so the scripts can poll what is shown. */
static int Grab(int argc, char** argv)
{
    if (argc != 7)
        Die("usage: grab X Y W H FILE.ppm", NULL);
    Display* display = OpenDisplay();
    int x = atoi(argv[2]), y = atoi(argv[3]);
    unsigned w = (unsigned)atoi(argv[4]), h = (unsigned)atoi(argv[5]);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, w, h, AllPlanes, ZPixmap);
    if (!image)
        Die("cannot read the screen", NULL);
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.part", argv[6]);
    FILE* out = fopen(temporary, "wb");
    if (!out)
        Die("cannot write", temporary);
    fprintf(out, "P6\n%u %u\n255\n", w, h);
    for (unsigned row = 0; row < h; ++row)
        for (unsigned column = 0; column < w; ++column) {
            unsigned long pixel = XGetPixel(image, (int)column, (int)row);
            unsigned char rgb[3] = {(unsigned char)((pixel & image->red_mask) >> 16),
                                    (unsigned char)((pixel & image->green_mask) >> 8),
                                    (unsigned char)(pixel & image->blue_mask)};
            fwrite(rgb, 1, 3, out);
        }
    fclose(out);
    XDestroyImage(image);
    XCloseDisplay(display);
    if (rename(temporary, argv[6]) != 0)
        Die("cannot write", argv[6]);
    return 0;
}

static int Silent(int argc, char** argv)
{
    if (argc != 4)
        Die("usage: silent ADDRESS PORT", NULL);
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((unsigned short)atoi(argv[3]));
    if (inet_pton(AF_INET, argv[2], &address.sin_addr) != 1)
        Die("not an IPv4 address:", argv[2]);
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0 || bind(sock, (const struct sockaddr*)&address, sizeof address) != 0)
        Die("cannot listen on", argv[2]);
    printf("listening\n");
    fflush(stdout);
    char datagram[2048];
    for (;;)
        if (recv(sock, datagram, sizeof datagram, 0) < 0)
            return 1;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        Die("usage: send|grab|colours|figures|inkbox|diff|kept|shift|peak|silent ...", NULL);
    if (strcmp(argv[1], "silent") == 0) return Silent(argc, argv);
    if (strcmp(argv[1], "send") == 0) return Send(argc, argv);
    if (strcmp(argv[1], "grab") == 0) return Grab(argc, argv);
    if (strcmp(argv[1], "colours") == 0) return Colours(argc, argv);
    if (strcmp(argv[1], "figures") == 0) return Figures(argc, argv);
    if (strcmp(argv[1], "inkbox") == 0) return InkBox(argc, argv);
    if (strcmp(argv[1], "diff") == 0) return Diff(argc, argv);
    if (strcmp(argv[1], "kept") == 0) return Kept(argc, argv);
    if (strcmp(argv[1], "shift") == 0) return Shift(argc, argv);
    if (strcmp(argv[1], "peak") == 0) return Peak(argc, argv);
    Die("unknown command", argv[1]);
    return 2;
}
