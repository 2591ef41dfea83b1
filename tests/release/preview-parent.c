/* A window of another program for Lumetra.scr's preview to live in, as the
 * screen saver settings give it one: prints its handle as a decimal number,
 * then, once, "child CLASS" when a child window has come into it, and runs
 * until it is killed. Built by installer-test.sh with MinGW-w64. */
#include <windows.h>
#include <stdio.h>

int main(void)
{
    HWND window = CreateWindowExA(0, "Static", "preview parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320,
                                  240, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (!window) return 1;
    printf("%lu\n", (unsigned long)(UINT_PTR)window);
    fflush(stdout);
    SetTimer(window, 1, 50, NULL);
    int reported = 0;
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        HWND child = GetWindow(window, GW_CHILD);
        if (!reported && child) {
            char name[64] = "";
            GetClassNameA(child, name, sizeof name);
            printf("child %s\n", name);
            fflush(stdout);
            reported = 1;
        }
        DispatchMessageA(&message);
    }
    return 0;
}
