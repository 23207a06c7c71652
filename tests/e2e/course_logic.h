// The programs' logic as the end-to-end tests run it on the scripted backend:
// each run starts from the state a freshly started program has.
#pragma once

#include "initial_course/driver.h"
#include "launcher/launcher.h"
#include "technique_course/driver.h"

namespace e2e {

inline int fresh_launcher() {
    return launcher::run_launcher();
}

inline int fresh_ud6() {
    return ud6::run_ud6();
}

inline int fresh_velta8() {
    return velta8::run_velta8();
}

}  // namespace e2e
