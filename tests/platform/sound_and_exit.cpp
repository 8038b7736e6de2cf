// Starts the alert sound through the program's sound player and ends at once, as the program
// may end just after an alert: `return` leaves main (the player and the application object are
// destroyed first), `exit` calls exit() with the player still alive. Exit code 0: the sound
// started and the process ended; 1: the sound did not start; 2: wrong arguments.

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>

#include "platform/linux/desktop/loaded_sound_player.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "return") != 0 && std::strcmp(argv[1], "exit") != 0)) {
        return 2;
    }
    QCoreApplication application(argc, argv);
    auto* player = new kestro::LoadedSoundPlayer();
    const int status = player->playAsync(argv[2]) ? 0 : 1;
    if (std::strcmp(argv[1], "exit") == 0) {
        std::exit(status);  // the player is never destroyed
    }
    delete player;
    return status;
}
