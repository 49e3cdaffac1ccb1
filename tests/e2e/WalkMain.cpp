// The program itself, with a person's hands: the same entry point as the
// shipped executable, and a driver that starts with the application object
// and works the real windows, panels and sheets through mouse and key
// events (WalkDriver.h). Nothing in the program knows it is being walked.

#include "ApplicationMain.h"
#include "WalkDriver.h"

#include <QCoreApplication>

namespace {
void startWalk()
{
    WalkDriver::startFromEnvironment();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWalk)

int main(int argc, char** argv)
{
    return runVividodiApplication(argc, argv);
}
