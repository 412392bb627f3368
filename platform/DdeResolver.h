// Where the agent of a computer listens: the DDE agent asks a resolver for a computer name and
// collects the answer later, from its message loop, so that a slow name service never holds
// the loop up.
//
// CSystemDdeResolver asks the system's resolver on a worker thread of its own per look-up; the
// agent collects its answers on a timer of its window. CTableDdeResolver answers from a table
// (tests, benchmarks); its answers are there at once and are collected from the loop as well.
#pragma once

#include "platform/WinTypes.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct DdeEndpoint {
    std::string address; // dotted IPv4
    WORD port = 0;
    friend bool operator==(const DdeEndpoint&, const DdeEndpoint&) = default;
};

class CDdeResolver {
public:
    struct Answer {
        unsigned ticket = 0;
        std::optional<DdeEndpoint> endpoint; // nothing: no such computer
    };

    virtual ~CDdeResolver() = default;
    // Begins looking the computer's name up under the ticket.
    virtual void Start(unsigned ticket, const std::string& name) = 0;
    // An answer that has come in, the oldest first; nothing when none waits.
    virtual std::optional<Answer> TakeAnswer() = 0;
    // Whether the answers of look-ups started come only with time (the agent then polls).
    virtual bool AnswersLater() const { return false; }
};

// Names (compared without case) and where their agents listen.
class CTableDdeResolver final : public CDdeResolver {
public:
    void AddName(const std::string& name, const DdeEndpoint& endpoint);
    void Start(unsigned ticket, const std::string& name) override;
    std::optional<Answer> TakeAnswer() override;

private:
    std::map<std::string, DdeEndpoint> m_names;
    std::deque<Answer> m_answers;
};

// The system's resolver (IPv4). Every computer's agent is taken to listen on the given port.
// This computer's own names (its host name, the host name's first label, "localhost") answer
// the loopback address at once.
class CSystemDdeResolver final : public CDdeResolver {
public:
    CSystemDdeResolver(std::string hostName, WORD port);
    // Look-ups still running finish on their own; their answers are dropped.
    ~CSystemDdeResolver() override;
    void Start(unsigned ticket, const std::string& name) override;
    std::optional<Answer> TakeAnswer() override;
    bool AnswersLater() const override { return true; }

private:
    struct Shared {
        std::mutex mutex;
        std::deque<Answer> answers;
        bool open = true;
    };

    std::string m_hostName;
    WORD m_port;
    std::shared_ptr<Shared> m_shared;
};

// Folds a name for comparisons without case.
std::string FoldDdeName(std::string text);
