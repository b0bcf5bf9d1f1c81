#pragma once
// Opening a web address (store pages) in the player's browser.
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/services/Service.h"

namespace vel {

/// An http or https address: the only kind the game hands on to be opened.
bool isWebAddress(const std::string& address);

class LinkService : public Service {
public:
    virtual void open(const std::string& address) = 0;
};

/// Hands http(s) addresses to a desktop opener (xdg-open) as its one argument, with no shell between.
/// Other addresses are refused: the opener would take "-x" for an option and "file:" for a local file.
/// With an empty program name the addresses are only recorded (headless runs, tests).
class DesktopLinks final : public LinkService {
public:
    explicit DesktopLinks(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~DesktopLinks() override;

    void open(const std::string& address) override;
    /// Reaps openers that have exited, noting those that failed.
    void update(double realTime) override;

    /// Every address handed to the opener (or recorded), in order.
    const std::vector<std::string>& opened() const { return opened_; }
    /// Openers started and not yet seen to exit.
    size_t running() const { return children_.size(); }

private:
    std::string program_;
    std::vector<std::string> opened_;
    std::vector<pid_t> children_;
};

}  // namespace vel
