#include "app/AppFrame.h"

#include "platform/Prefs.h"
#include "platform/services/Services.h"

namespace app {

void AppFrame::frameBegin() { vel::Services::update(engine_.time().realtime); }

// A failed write warns once and is retried by the next frame's flush, so nothing more to do here.
void AppFrame::endOfFrame() { (void)vel::Prefs::current().flush(); }

}  // namespace app
