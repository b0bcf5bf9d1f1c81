/*
 * Opens web links and shows a dialog of up to two buttons through SDL. A dialog is built by
 * create(), then the buttons, then show(), which blocks until it is answered.
 */
#include "platform/device/PhoneServices.h"

#include <SDL.h>

#include "platform/Log.h"
#include "platform/MainThreadQueue.h"

namespace vel {

void SdlLinks::open(const std::string& address) {
    if (!isWebAddress(address)) {
        Log::warning("Not opening \"" + address + "\": only http and https addresses are opened");
        return;
    }
    if (SDL_OpenURL(address.c_str()) != 0) {
        Log::warning("Cannot open " + address + ": " + SDL_GetError());
        return;
    }
    // Reached only when SDL accepted the address, so refused and failed ones are not listed.
    opened_.push_back(address);
}

void SdlDialog::create(std::string title, std::string message) {
    title_ = std::move(title);
    message_ = std::move(message);
    // Without this, buttons of the previous dialog would show up again.
    positive_.clear();
    neutral_.clear();
}

void SdlDialog::addPositiveButton(std::string label, std::function<void()> action) {
    positive_ = {{std::move(label), std::move(action)}};
}

void SdlDialog::addNeutralButton(std::string label, std::function<void()> action) {
    neutral_ = {{std::move(label), std::move(action)}};
}

void SdlDialog::show() {
    // Button ids: 1 the positive answer (also Return), 2 the neutral one (also Escape and the back key).
    std::vector<SDL_MessageBoxButtonData> buttons;
    // SDL gets bare pointers to the labels, which the members keep alive during the call.
    if (!neutral_.empty()) buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, neutral_[0].label.c_str()});
    if (!positive_.empty()) buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, positive_[0].label.c_str()});
    SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, title_.c_str(), message_.c_str(),
                           static_cast<int>(buttons.size()), buttons.data(), nullptr};
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        Log::warning(std::string("Cannot show the dialog: ") + SDL_GetError());
        return;
    }
    std::function<void()> action;
    if (chosen == 1 && !positive_.empty()) action = positive_[0].action;
    if ((chosen == 2 || chosen == -1) && !neutral_.empty()) action = neutral_[0].action;  // -1: closed
    // Posted as a copy rather than called here, so the action may itself create the next dialog.
    if (action) MainThreadQueue::post(std::move(action));
}

}  // namespace vel
