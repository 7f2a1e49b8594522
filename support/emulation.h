// Whether the tests run under a cross build's emulator (qemu-user), which
// runs every program of the build but cannot host a few things a test needs:
// those tests skip there, saying why.
#pragma once

namespace nv::test {

#ifdef NVMAN_TEST_EMULATED
inline constexpr bool kUnderEmulation = true;
#else
inline constexpr bool kUnderEmulation = false;
#endif

}  // namespace nv::test
