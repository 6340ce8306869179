#pragma once

#include <QString>

// Each test process runs in its own temporary HOME, XDG_CONFIG_HOME,
// XDG_RUNTIME_DIR (mode 0700) and working folder, set up before Qt reads any
// of them. KAVO_TEST_MAIN(TestClass) does it and then runs the tests like
// QTEST_MAIN, with the offscreen platform.
namespace sandbox {

void enter();                 // creates the folders, sets the environment, changes into work/
QString root();               // the temporary folder holding the rest
QString home();
QString configHome();
QString workDir();
QString freshWorkDir();       // a new empty working folder, made current
QString settingsFile();       // the program's settings file in configHome()
void clearSettings();         // removes every settings file

}  // namespace sandbox

#define KAVO_TEST_MAIN_IMPL(TestObject, AppClass)                 \
    int main(int argc, char* argv[]) {                            \
        sandbox::enter();                                         \
        AppClass app(argc, argv);                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                  \
        TestObject tc;                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                \
        return QTest::qExec(&tc, argc, argv);                     \
    }

// Window tests.
#define KAVO_TEST_MAIN(TestObject) KAVO_TEST_MAIN_IMPL(TestObject, QApplication)
// Rule and platform tests (no widgets).
#define KAVO_TEST_CORE_MAIN(TestObject) KAVO_TEST_MAIN_IMPL(TestObject, QCoreApplication)
