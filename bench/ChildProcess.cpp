/*
 * Spawns a program with its standard output and error sent to one file, waits for it, and turns
 * the wait status and resource usage into a ChildRun. The timer starts before the spawn, so the
 * wall time includes the process start. A failed spawn returns the defaults: started false,
 * exitCode -1.
 */
#include "ChildProcess.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;

ChildRun runChildProcess(const QString& program, const QStringList& arguments, const QString& outputPath)
{
    ChildRun run;
    std::vector<QByteArray> texts;
    texts.push_back(program.toLocal8Bit());
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    // These pointers reach into texts, which must stay unchanged until the spawn has read them;
    // the null pointer marks the end.
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray output = outputPath.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    run.started = true;

    int status = 0;
    rusage usage{};
    pid_t waited = 0;
    // A signal can interrupt the wait, which is then taken up again.
    do {
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (waited == pid) {
        run.peakRssKB = usage.ru_maxrss; // kilobytes on Linux
        run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    }
    return run;
}
