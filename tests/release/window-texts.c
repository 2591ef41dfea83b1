/* What a top-level window shows, for a suite to wait on: the text of each
 * visible window in it (itself first, then its descendants), one a line with
 * its line breaks as spaces, and a last line "painted" when none of them has
 * a part still to paint, else "unpainted". The window is the first visible
 * top-level one whose title starts with the argument; without one it prints
 * nothing and exits 1. The texts are Wine's record of each window's text,
 * read without a message to the window's program (InternalGetWindowText), so
 * a busy program does not hold this up. Built by installer-test.sh with
 * MinGW-w64. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

struct Search {
    const char *prefix;
    HWND found;
};

static BOOL CALLBACK findTopLevel(HWND window, LPARAM data)
{
    struct Search *search = (struct Search *)data;
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title); /* a caption: read without a message */
    if (IsWindowVisible(window) && strncmp(title, search->prefix, strlen(search->prefix)) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

static int unpainted;

static void report(HWND window)
{
    WCHAR wide[512];
    char text[1024];
    if (InternalGetWindowText(window, wide, 512) > 0 &&
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, NULL, NULL) > 0) {
        for (char *c = text; *c; ++c)
            if (*c == '\r' || *c == '\n') *c = ' ';
        printf("%s\n", text);
    }
    if (GetUpdateRect(window, NULL, FALSE)) unpainted = 1;
}

static BOOL CALLBACK reportChild(HWND window, LPARAM data)
{
    (void)data;
    if (IsWindowVisible(window)) report(window);
    return TRUE;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: window-texts TITLE-PREFIX\n");
        return 2;
    }
    struct Search search = {argv[1], NULL};
    EnumWindows(findTopLevel, (LPARAM)&search);
    if (!search.found) return 1;
    report(search.found);
    EnumChildWindows(search.found, reportChild, 0);
    printf("%s\n", unpainted ? "unpainted" : "painted");
    return 0;
}
