// The Slurm back-end: the cases still to run as one job array, one task per
// case, each task `thermstudy case FOLDER MEMBER` (thermrun, then the case's
// record).  The study follows the array with squeue and the records the
// tasks leave, then collects as the local back-end does; or, with --no-wait,
// leaves `thermstudy collect` for later.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "io/fatal.hpp"
#include "io/stop_signal.hpp"
#include "study/progress.hpp"
#include "study/runner.hpp"

namespace ts::study {

namespace fs = std::filesystem;

namespace {

// A program's standard output and exit status (-1 when it could not start).
int capture(const std::vector<std::string>& args, std::string& out) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buf, sizeof buf)) != 0;) {
        if (n > 0) out.append(buf, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// a word for the shell, in single quotes
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string taskScript(const Study& s, const RunOptions& o, int idWidth) {
    const std::string cases = fs::absolute(s.casesFolder).string();
    std::string t = "#!/bin/sh\n";
    t += "# thermstudy: one case of the study " + s.name + " in each task of the job array\n";
    t += "folder=$(printf '%s/case-%0" + std::to_string(idWidth) + "d' " + quoted(cases) + " \"$SLURM_ARRAY_TASK_ID\")\n";
    t += "exec " + quoted(o.self) + " case \"$folder\" " + quoted(s.memberName) + " --thermrun " +
         quoted(fs::absolute(o.runner.thermrun).string()) + (o.runner.pictures ? " --pictures" : "") + "\n";
    return t;
}

// The cases of the array that have left a record since the last look, into
// the progress bar (with whether they failed).
void takeRecords(const Study& s, const std::vector<const Case*>& todo, std::vector<bool>& seen, Progress& progress) {
    for (std::size_t i = 0; i < todo.size(); ++i) {
        if (seen[i]) continue;
        if (const auto r = readResult(caseFolder(s, *todo[i]))) {
            seen[i] = true;
            progress.caseDone(!r->ok);
        }
    }
}

}  // namespace

int runSlurm(const Study& s, const std::vector<const Case*>& todo, int total, const RunOptions& o) {
    if (todo.empty()) return 0;
    std::vector<int> numbers;
    for (const Case* c : todo) numbers.push_back(c->number);
    const int idWidth = static_cast<int>(todo.front()->id.size() - 5);
    const fs::path script = fs::path(s.casesFolder) / "slurm-task.sh";
    {
        std::ofstream f(script, std::ios::trunc);
        f << taskScript(s, o, idWidth);
        if (!f) fatalStop("thermstudy: cannot write " + script.string());
    }
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> args = {"sbatch", "--parsable", "--array=" + arrayRanges(numbers), "--job-name=thermstudy-" + s.name,
                                     "--output=" + (fs::absolute(s.casesFolder) / "slurm-%a.out").string(),
                                     "--chdir=" + fs::absolute(s.casesFolder).string(), "--ntasks=1", "--cpus-per-task=1"};
    if (!o.partition.empty()) args.push_back("--partition=" + o.partition);
    if (!o.time.empty()) args.push_back("--time=" + o.time);
    if (!o.memory.empty()) args.push_back("--mem=" + o.memory);
    args.push_back(fs::absolute(script).string());
    std::string out;
    const int rc = capture(args, out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    const std::string job = out.substr(0, out.find(';'));
    if (rc != 0 || job.empty()) {
        fatalStop("thermstudy: sbatch " + std::string(rc < 0 ? "could not be started" : "refused the job array (exit status " + std::to_string(rc) + ")") +
                  ": is Slurm installed and its controller reachable?");
    }
    std::fprintf(stderr, "thermstudy: %zu cases submitted as Slurm job array %s (%s)\n", todo.size(), job.c_str(), script.c_str());
    if (!o.wait) {
        std::fprintf(stderr, "thermstudy: collect the table when the array has ended: thermstudy collect %s\n", s.path.c_str());
        return 0;
    }
    Progress progress(total, total - static_cast<int>(todo.size()), o.quiet);
    progress.redraw(true);
    std::vector<bool> seen(todo.size(), false);
    while (true) {
        if (const int sig = io::pendingStopSignal()) {
            progress.finish();
            std::fprintf(stderr, "thermstudy: stopped by %s; the job array %s goes on: thermstudy collect %s gathers it\n",
                         io::signalName(sig), job.c_str(), s.path.c_str());
            return 128 + sig;
        }
        takeRecords(s, todo, seen, progress);
        std::string queued;
        const int q = capture({"squeue", "--noheader", "--jobs=" + job, "--format=%i"}, queued);
        // the array has left the queue (squeue forgets an ended job after a while, and then says so)
        if (q != 0 || queued.find_first_not_of(" \n") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    takeRecords(s, todo, seen, progress);
    progress.finish();
    const int missing = static_cast<int>(std::count(seen.begin(), seen.end(), false));
    if (missing > 0) {
        std::fprintf(stderr, "thermstudy: the job array %s ended with %d cases without a record (see %s/slurm-N.out)\n",
                     job.c_str(), missing, s.casesFolder.c_str());
    }
    return 0;
}

}  // namespace ts::study
