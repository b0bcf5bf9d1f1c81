/*
 * start() decides once, from the stored previous scene, whether the music object gets a new clip;
 * update() then polls the back key and passes it to the back-to-title button's own click().
 */
#include "frontend/LevelSelect.h"

#include "core/BackKey.h"
#include "core/Scenes.h"
#include "core/StoredKeys.h"
#include "frontend/DontDestroyObject.h"
#include "frontend/LevelSelectButton.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "platform/audio/AudioSource.h"

namespace frontend {

void LevelSelect::start() {
    if (vel::Prefs::getString(core::kPreviousScene) == core::kTitleScene) return;
    // Without a music object (the screen opened on its own) there is nothing to switch.
    vel::GameObject* music = engine().find(DontDestroyObject::kMusicObject);
    vel::AudioSource* source = music ? music->getComponent<vel::AudioSource>() : nullptr;
    if (!source) return;
    source->setClip(soundtrack);
    source->play();
}

void LevelSelect::update() {
    vel::GameObject* back = engine().find(LevelSelectButton::kBackToTitle);
    LevelSelectButton* button = back ? back->getComponent<LevelSelectButton>() : nullptr;
    // The button is tested first, so the key press is taken only when there is a button to act on
    // it.
    if (button && core::takeBackKey()) button->click();
}

}  // namespace frontend
