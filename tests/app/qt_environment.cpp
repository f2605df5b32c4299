// The one QApplication of the test program, made before the first test and deleted after the last.
#include <gtest/gtest.h>

#include <QApplication>

namespace {

class CQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int s_nArgc = 1;
        static char s_name[] = "test_app";
        static char* s_argv[] = {s_name, nullptr};
        m_pApplication = new QApplication(s_nArgc, s_argv);
    }
    void TearDown() override
    {
        delete m_pApplication;
        m_pApplication = nullptr;
    }

private:
    QApplication* m_pApplication = nullptr;
};

::testing::Environment* const s_pQtEnvironment = ::testing::AddGlobalTestEnvironment(new CQtEnvironment);

}  // namespace
