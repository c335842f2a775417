// The bytes of the request headers as they arrive, checked before the HTTP library reads them:
// a line must end in CR LF, and no header line may hold a control byte (other than a tab). The library
// takes a bare LF as a line end and ends a value at a NUL, so neither can be seen in what it
// hands on; the check is on the connection's socket instead.
#pragma once

namespace scores {

// From now on the header bytes received on `fd` (a connection's socket) are checked; a body of
// the length its header gives is passed over.
void WatchHeaderBytes(int fd);
// The socket is closed; its number may come back for another.
void UnwatchHeaderBytes(int fd);
// Whether a byte received on `fd` since WatchHeaderBytes broke the rule.
bool BadHeaderBytes(int fd);

}  // namespace scores
