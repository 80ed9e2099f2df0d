#pragma once
// Included by the file that defines main(): SDL's main entry. On platforms where the system
// starts the app itself (Android's activity, Windows' WinMain) SDL renames main() to SDL_main()
// and calls it once SDL is ready; on Linux main() stays the process entry.
// main() must then be declared exactly as int main(int argc, char* argv[]).
#include <SDL_main.h>
