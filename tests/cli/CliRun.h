// Command-line tests: runs the built cadenzor-cli in a directory with both streams kept in files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class CliRun {
public:
    // Starts "cadenzor-cli arguments..." in directory cwd; out and err go to files beside each other
    // in logDirectory.
    CliRun(const std::vector<std::string>& arguments, const std::string& cwd, const std::string& logDirectory)
        : m_outPath(logDirectory + "/cli.out"), m_errPath(logDirectory + "/cli.err")
    {
        m_pid = fork();
        if (m_pid != 0)
            return;
        std::vector<const char*> argv{CADENZOR_CLI_PROGRAM};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        const int out = open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
            chdir(cwd.c_str()) != 0)
            _exit(126);
        execv(CADENZOR_CLI_PROGRAM, const_cast<char* const*>(argv.data()));
        _exit(127);
    }

    pid_t Pid() const { return m_pid; }
    void Signal(int number) const { kill(m_pid, number); }

    // The exit status; 128 + the signal when one ended it.
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string Out() const { return Read(m_outPath); }
    std::string Err() const { return Read(m_errPath); }
    // The last line on standard error.
    std::string Summary() const
    {
        std::string text = Err();
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    }

private:
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_outPath;
    std::string m_errPath;
    pid_t m_pid = -1;
};
