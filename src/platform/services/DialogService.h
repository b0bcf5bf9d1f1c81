#pragma once
// A native two-button alert: built, shown, and answered later on the main thread.
#include <functional>
#include <optional>
#include <string>

#include "platform/services/Service.h"

namespace vel {

enum class DialogButton { Positive, Neutral };

class DialogService : public Service {
public:
    /// Starts a new dialog; the buttons added next belong to it.
    virtual void create(std::string title, std::string message) = 0;
    virtual void addPositiveButton(std::string label, std::function<void()> action) = 0;
    virtual void addNeutralButton(std::string label, std::function<void()> action) = 0;
    /// Returns at once; the chosen button's action runs later, from the main-thread queue.
    virtual void show() = 0;
};

/// The desktop dialog: holds the open dialog for the interface layer to draw and answer with choose().
/// A scripted answer (tests, runner) answers every dialog at the first update after it is shown.
class LocalDialog final : public DialogService {
public:
    struct Button {
        std::string label;
        std::function<void()> action;
    };
    struct Dialog {
        std::string title;
        std::string message;
        std::optional<Button> positive;
        std::optional<Button> neutral;
    };

    void create(std::string title, std::string message) override;
    void addPositiveButton(std::string label, std::function<void()> action) override;
    void addNeutralButton(std::string label, std::function<void()> action) override;
    void show() override;
    void update(double realTime) override;

    /// The dialog on screen, or nullptr.
    const Dialog* openDialog() const { return open_ ? &*open_ : nullptr; }
    /// Closes the open dialog and queues the button's action. False when there is no such button.
    bool choose(DialogButton button);
    void setScriptedAnswer(std::optional<DialogButton> answer) { scripted_ = answer; }

private:
    Dialog building_;
    std::optional<Dialog> open_;
    std::optional<DialogButton> scripted_;
};

}  // namespace vel
