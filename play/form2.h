// The backdrop: a borderless, disabled window that fills the screen behind the play window in
// the play window's colour. It has no elements and no procedures.
#pragma once

#include "platform/forms/forms.h"

namespace play {

class Form2 : public forms::Window {
public:
    Form2();
};

}  // namespace play
