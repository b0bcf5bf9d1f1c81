/*
 * Ties the names used in data files to the game's C++ behaviour types, and sets up core's shared
 * state when the app starts. registerGameTypes only fills the registry it is handed, with one
 * entry per type, grouped by area of the game; it creates no objects. startUp is a separate step
 * that hands over to core, first for the shared fields and then for the stored progress.
 */
#include "game/Registration.h"

#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/TitleManager.h"
#include "devices/Airship.h"
#include "devices/AlarmClock.h"
#include "devices/BalancerTopLeft.h"
#include "devices/BalancerTopRight.h"
#include "devices/Balloon.h"
#include "devices/BoxerGlove.h"
#include "devices/BoxerGloveAction.h"
#include "devices/BoxerGloveLeft.h"
#include "devices/CannonBall.h"
#include "devices/CatapultHand.h"
#include "devices/ConnectedObject.h"
#include "devices/ControllingObject.h"
#include "devices/Dart.h"
#include "devices/Flask.h"
#include "devices/Glove.h"
#include "devices/Magnet.h"
#include "devices/MoveToPosition.h"
#include "devices/Pinball.h"
#include "devices/ProjectileRest.h"
#include "devices/SharpObjectChild.h"
#include "devices/Trampoline.h"
#include "frontend/AppTansparency.h"
#include "frontend/CameraController.h"
#include "frontend/Company.h"
#include "frontend/DontDestroyObject.h"
#include "frontend/LevelSelect.h"
#include "frontend/LevelSelectButton.h"
#include "frontend/ScreenEdgeAnchor.h"
#include "frontend/TextOutline.h"
#include "frontend/TitleGameCenterButton.h"
#include "frontend/TitlePlayButton.h"
#include "frontend/TitleRateButton.h"
#include "frontend/UIRateNoThanks.h"
#include "frontend/UIRateRateButton.h"
#include "frontend/UIRateRemind.h"
#include "guidance/Robot.h"
#include "guidance/RobotAudio.h"
#include "guidance/RobotCongrats.h"
#include "guidance/RobotLevelIntro.h"
#include "guidance/RobotTalk.h"
#include "guidance/TutorialLevel1.h"
#include "guidance/TutorialLevel2.h"
#include "guidance/TutorialLevelSelect.h"
#include "level/Coin.h"
#include "level/CoinLevelClear.h"
#include "level/GUILevelClearCoins.h"
#include "level/GUIManager.h"
#include "level/LevelButtons.h"
#include "level/LevelSolution.h"
#include "level/TargetObject.h"
#include "parts/AlertSide.h"
#include "parts/Part.h"
#include "parts/PartChild.h"
#include "parts/PartControl.h"
#include "parts/PartFlipButton.h"
#include "parts/PartNew.h"
#include "parts/PartX.h"
#include "parts/PrefabInfo.h"
#include "parts/TouchBox.h"
#include "platform/Engine.h"
#include "platform/Registry.h"
#include "platform/anim/StateBehaviour.h"
#include "services/AdsScripts.h"
#include "services/UAReporting.h"

namespace game {

// Each string equals the class name without its namespace, and no string appears twice. A new type
// therefore needs a name of its own even if its namespace differs. The string is what the data
// refers to: a C++ class can be renamed while its string stays, but changing a string means
// changing the data that uses it. A new behaviour needs its header above and one line in the
// fitting group.
void registerGameTypes(vel::Registry& r) {
    // Level play: set-up, run and clear, the control panel and its skip, analytics, the rewarded video.
    r.add<core::LevelManager>("LevelManager");
    r.add<level::LevelButtons>("LevelButtons");
    r.add<level::LevelSolution>("LevelSolution");
    r.add<services::UAReporting>("UAReporting");
    r.add<services::AdsScripts>("AdsScripts");
    // App start, title, level select (frontend).
    r.add<core::GameManager>("GameManager");
    r.add<core::TitleManager>("TitleManager");
    r.add<frontend::Company>("Company");
    // The type also describes its LoadLevels operation by text, and its press handler invokes it
    // by the same text, so those two strings must stay alike.
    r.add<frontend::TitlePlayButton>("TitlePlayButton");
    r.add<frontend::TitleRateButton>("TitleRateButton");
    // Registered on every platform; on Android the button's own start hides and destroys it.
    r.add<frontend::TitleGameCenterButton>("TitleGameCenterButton");
    r.add<frontend::DontDestroyObject>("DontDestroyObject");
    // The string is spelled exactly as the class is, and the data has to use the same letters.
    r.add<frontend::AppTansparency>("AppTansparency");
    r.add<frontend::LevelSelect>("LevelSelect");
    r.add<frontend::LevelSelectButton>("LevelSelectButton");
    r.add<frontend::CameraController>("CameraController");
    r.add<frontend::ScreenEdgeAnchor>("ScreenEdgeAnchor");
    // Only the label's own object needs this behaviour. The copies it makes are plain text labels,
    // so they do not grow outlines of their own.
    r.add<frontend::TextOutline>("TextOutline");
    // Placeable parts and the target object.
    r.add<parts::Part>("Part");
    r.add<parts::TouchBox>("TouchBox");
    r.add<parts::AlertSide>("AlertSide");
    r.add<parts::PartFlipButton>("PartFlipButton");
    r.add<parts::PartX>("PartX");
    r.add<parts::PartControl>("PartControl");
    r.add<parts::PartChild>("PartChild");
    r.add<parts::PartNew>("PartNew");
    r.add<parts::PrefabInfo>("PrefabInfo");
    r.add<level::TargetObject>("TargetObject");
    // Contraption devices: actuators.
    r.add<devices::ConnectedObject>("ConnectedObject");
    r.add<devices::ControllingObject>("ControllingObject");
    r.add<devices::SharpObjectChild>("SharpObjectChild");
    r.add<devices::Glove>("Glove");
    r.add<devices::BoxerGlove>("BoxerGlove");
    r.add<devices::BoxerGloveLeft>("BoxerGloveLeft");
    r.add<devices::BoxerGloveAction>("BoxerGloveAction");
    r.add<devices::CannonBall>("CannonBall");
    r.add<devices::CatapultHand>("CatapultHand");
    r.add<devices::Dart>("Dart");
    r.add<devices::ProjectileRest>("ProjectileRest");
    r.add<devices::Balloon>("Balloon");
    r.add<devices::Flask>("Flask");
    r.add<devices::Airship>("Airship");
    // Contraption devices: the toy box.
    r.add<devices::BalancerTopLeft>("BalancerTopLeft");
    r.add<devices::BalancerTopRight>("BalancerTopRight");
    r.add<devices::Pinball>("Pinball");
    r.add<devices::Trampoline>("Trampoline");
    r.add<devices::Magnet>("Magnet");
    r.add<devices::AlarmClock>("AlarmClock");
    r.add<devices::MoveToPosition>("MoveToPosition");
    // In-level screens, coins and the rating prompt.
    r.add<level::Coin>("Coin");
    r.add<level::GUILevelClearCoins>("GUILevelClearCoins");
    r.add<level::CoinLevelClear>("CoinLevelClear");
    r.add<level::GUIManager>("GUIManager");
    r.add<frontend::UIRateRateButton>("UIRateRateButton");
    r.add<frontend::UIRateNoThanks>("UIRateNoThanks");
    r.add<frontend::UIRateRemind>("UIRateRemind");
    // Guidance: the robot host, its animator's talking state, and the tutorials' pointer hands.
    r.add<guidance::Robot>("Robot");
    r.add<guidance::RobotCongrats>("RobotCongrats");
    r.add<guidance::RobotLevelIntro>("RobotLevelIntro");
    // The type has no hooks or fields, but data that names it still needs the entry.
    r.add<guidance::RobotAudio>("RobotAudio");
    // This one belongs to an animator state rather than to an object, so it goes through its own
    // call, which does not take `r`.
    vel::registerStateBehaviour<guidance::RobotTalk>("RobotTalk");
    r.add<guidance::TutorialLevelSelect>("TutorialLevelSelect");
    r.add<guidance::TutorialLevel1>("TutorialLevel1");
    r.add<guidance::TutorialLevel2>("TutorialLevel2");
}

// Neither call below needs the engine, so the parameter is left unnamed.
void startUp(vel::Engine& /*engine*/) {
    core::registerSharedStateFields();
    core::GameManager::initialiseStore();
}

}  // namespace game
