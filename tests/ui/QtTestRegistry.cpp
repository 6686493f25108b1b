// The gtest main of the UI suite: a QApplication on the offscreen platform, and the registered
// QTest classes' functions as gtest cases.
#include "tests/ui/QtTestRegistry.h"

#include <QApplication>
#include <QMetaMethod>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RegisteredClass {
    const char* name;
    QtTestFactory factory;
};

// Filled by the static initialisers of the test files, whose order across files is not fixed. A
// static inside the function is constructed on the first call, whichever file makes it.
std::vector<RegisteredClass>& Registry()
{
    static std::vector<RegisteredClass> registry;
    return registry;
}

// QTest's own fixture functions and data functions are not cases of their own.
bool IsTestFunction(const QMetaMethod& method)
{
    if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private ||
        method.parameterCount() != 0)
        return false;
    // A "_data" function is left out because QTest calls it itself to fill the table of the test
    // function it belongs to.
    const QByteArray name = method.name();
    return name != "initTestCase" && name != "cleanupTestCase" && name != "init" && name != "cleanup" &&
           !name.endsWith("_data");
}

// One gtest case for one test function. It holds its own copies of the factory and the name, since
// it runs long after registration.
class QtTestCase : public testing::Test {
public:
    QtTestCase(const QtTestFactory& factory, std::string function) : m_factory(factory), m_function(std::move(function))
    {
    }
    void TestBody() override
    {
        // Each case gets a new test object, so members set by one function do not reach the next.
        std::unique_ptr<QObject> test = m_factory();
        // qExec takes the first argument as the program name; the second limits the run to this
        // one function, with all its data rows.
        QStringList arguments = {QStringLiteral("ui_tests"), QString::fromStdString(m_function)};
        EXPECT_EQ(QTest::qExec(test.get(), arguments), 0) << "QTest function " << m_function << " failed";
    }

private:
    QtTestFactory m_factory;
    std::string m_function;
};

void RegisterAll()
{
    for (const RegisteredClass& entry : Registry()) {
        // Made only to read its meta-object; no test runs on it.
        std::unique_ptr<QObject> probe = entry.factory();
        const QMetaObject* meta = probe->metaObject();
        // Starting at methodOffset() skips the slots inherited from QObject.
        for (int at = meta->methodOffset(); at < meta->methodCount(); ++at) {
            QMetaMethod method = meta->method(at);
            if (!IsTestFunction(method))
                continue;
            std::string function = method.name().toStdString();
            QtTestFactory factory = entry.factory;
            // The lambda captures copies, as it is called during RUN_ALL_TESTS, after this loop
            // has ended. gtest deletes the test it returns.
            testing::RegisterTest(
                entry.name, function.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                [factory, function]() -> testing::Test* { return new QtTestCase(factory, function); });
        }
    }
}

}  // namespace

bool RegisterQtTestClass(const char* className, QtTestFactory factory)
{
    Registry().push_back({className, std::move(factory)});
    return true;
}

int main(int argc, char* argv[])
{
    // Also when the suite is listed at build time, outside the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes before RegisterAll, which already constructs an object of every registered class;
    // registration in turn has to precede RUN_ALL_TESTS.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    RegisterAll();
    return RUN_ALL_TESTS();
}
