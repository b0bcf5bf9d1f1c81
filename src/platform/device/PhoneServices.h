#pragma once
// The outside services a phone build takes from SDL itself: links through SDL_OpenURL (the store app
// or the browser, by the phone's own rules) and the two-button dialog through SDL_ShowMessageBox
// (UIAlertController on iOS, AlertDialog on Android). Both build and work on a desktop too, where
// the game keeps xdg-open and its own drawn dialog. docs/porting.md has the rest of the services.
#include <functional>
#include <string>
#include <vector>

#include "platform/services/DialogService.h"
#include "platform/services/LinkService.h"

namespace vel {

/// Hands http(s) addresses to SDL_OpenURL; anything else is refused with a warning, as on the desktop.
class SdlLinks final : public LinkService {
public:
    void open(const std::string& address) override;
    /// Every address handed on, in order.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

/// The platform's own alert. SDL_ShowMessageBox waits for the answer; the chosen button's action is
/// queued for the next frame, so game code meets it where it meets every service report.
class SdlDialog final : public DialogService {
public:
    void create(std::string title, std::string message) override;
    void addPositiveButton(std::string label, std::function<void()> action) override;
    void addNeutralButton(std::string label, std::function<void()> action) override;
    void show() override;

private:
    struct Button {
        std::string label;
        std::function<void()> action;
    };
    std::string title_, message_;
    std::vector<Button> positive_, neutral_;  // at most one each; the last added counts
};

}  // namespace vel
