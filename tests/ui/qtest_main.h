#pragma once

#include <QApplication>
#include <QTest>

// QTEST_MAIN, but without a display unless one is asked for: the window's
// tests run on Qt's offscreen platform.
#define DREVLIN_QTEST_MAIN(TestClass)                                                            \
  int main(int argc, char** argv) {                                                              \
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
    QApplication app(argc, argv);                                                                \
    TestClass test;                                                                              \
    return QTest::qExec(&test, argc, argv);                                                      \
  }
