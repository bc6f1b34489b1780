// launcher/main.cpp
#include "launcher/dvd_launcher.h"

// Passes the command line to run_launcher and exits with its result.
int main(int argc, char** argv)
{
    return launcher::run_launcher(argc, argv);
}
