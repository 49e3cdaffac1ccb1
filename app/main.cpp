#include "ApplicationMain.h"

int main(int argc, char** argv)
{
    return runVividodiApplication(argc, argv);
}
