// Runs QTest classes under the suite's gtest runner: every test function of a registered class
// becomes one gtest case named <class>.<function>, run through QTest::qExec.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

using QtTestFactory = std::function<std::unique_ptr<QObject>()>;

// Returns true so that it can initialise a static.
bool RegisterQtTestClass(const char* className, QtTestFactory factory);

#define CADENZOR_QTEST(TestClass)                                                                                      \
    static const bool TestClass##_registered =                                                                         \
        RegisterQtTestClass(#TestClass, [] { return std::unique_ptr<QObject>(new TestClass); });
