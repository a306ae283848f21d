// Texts at their column's width under the host's UTF-8 locale (and the
// German one of the locale pass); the C locale's run is the text program's.
#include "client/host/host_width.h"

namespace {

class ClientTextAtWidth : public host::TextsAtTheirWidth {};

TEST_F(ClientTextAtWidth, TextsAtTheirColumnsWidthReadBackWhole) { expect_whole_at_width(); }

}  // namespace
