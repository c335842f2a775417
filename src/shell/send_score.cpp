// TForm1::SendScore: the two web requests of a score submission and the screen they lead to.
#include "shell/main_form.h"

namespace brinwick {

// No web client is built in yet: every attempt ends in the connection-failed dialog.
void TForm1::SendScore() { state_.ScreenState = ScreenConnectFailed; }

}  // namespace brinwick
