// SDL.h turns main into SDL_main where the platform starts the program itself (iOS, Android).
#include <SDL.h>

#include "app/App.h"

int main(int argc, char** argv) { return app::runApp(argc, argv); }
