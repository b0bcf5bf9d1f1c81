/*
 * Assembles a dialog in building_ and moves it to open_ on show(), so the next one can be built
 * while the first is still on screen. choose() closes the open dialog and queues the button's
 * action, and update() makes the same call when a scripted answer is set.
 */
#include "platform/services/DialogService.h"

#include "platform/Log.h"

namespace vel {

void LocalDialog::create(std::string title, std::string message) {
    building_ = Dialog{std::move(title), std::move(message), std::nullopt, std::nullopt};
}

void LocalDialog::addPositiveButton(std::string label, std::function<void()> action) {
    building_.positive = Button{std::move(label), std::move(action)};
}

void LocalDialog::addNeutralButton(std::string label, std::function<void()> action) {
    building_.neutral = Button{std::move(label), std::move(action)};
}

void LocalDialog::show() {
    if (open_) Log::debug("Dialog \"" + open_->title + "\" replaced by \"" + building_.title + "\"");
    open_ = std::move(building_);
    building_ = Dialog{};
}

void LocalDialog::update(double /*realTime*/) {
    if (open_ && scripted_) choose(*scripted_);
}

bool LocalDialog::choose(DialogButton button) {
    if (!open_) return false;
    std::optional<Button>& chosen = button == DialogButton::Positive ? open_->positive : open_->neutral;
    if (!chosen) return false;
    // Moved out before reset() destroys the button that holds it.
    std::function<void()> action = std::move(chosen->action);
    open_.reset();
    if (action) MainThreadQueue::post(std::move(action));
    return true;
}

}  // namespace vel
