// Every test under Wine assumes the ANSI code page 936. Without the zh_CN
// locale Wine quietly uses 1252, and the tests would prove nothing about the
// texts the program really handles: fail loudly instead. The tests of what
// must work whatever the code page run a second time on purpose under
// another one, which VELMORA_EXPECTED_ACP then names.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>

namespace {

class CodePage936 : public ::testing::Environment {
public:
    void SetUp() override {
        wchar_t expected[16] = L"936";
        GetEnvironmentVariableW(L"VELMORA_EXPECTED_ACP", expected, 16);
        ASSERT_EQ(GetACP(), std::wcstoul(expected, nullptr, 10))
            << "the ANSI code page must be " << std::wcstoul(expected, nullptr, 10)
            << " (LANG=zh_CN.UTF-8 under Wine for 936)";
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new CodePage936);

}  // namespace
