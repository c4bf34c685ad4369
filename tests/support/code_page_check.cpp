// Every test under Wine assumes the ANSI code page 936. Without the zh_CN
// locale Wine quietly uses 1252, and the tests would prove nothing about the
// texts the program really handles: fail loudly instead. The tests of what
// must work whatever the code page run a second time on purpose under
// another one, which VELMORA_CODE_PAGE then names (cmake/wine-run sets the
// locale for it).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

class CodePage936 : public ::testing::Environment {
public:
    void SetUp() override {
        wchar_t expected[16] = L"936";
        GetEnvironmentVariableW(L"VELMORA_CODE_PAGE", expected, 16);
        unsigned long wanted = std::wcstoul(expected, nullptr, 10);
        if (GetACP() == wanted) return;
        // Not a fatal assertion: that would mark every test skipped, and a
        // skipped test passes unseen. The program fails instead.
        std::fprintf(stderr,
                     "the ANSI code page is %u, not %lu (LANG=zh_CN.UTF-8 under Wine for 936)\n",
                     GetACP(), wanted);
        std::fflush(stderr);
        std::_Exit(1);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new CodePage936);

}  // namespace
