/*
 * Checks the rules of ServiceLocator with small stand-alone types. A lazy singleton is made at its
 * first lookup and then shared, a factory runs at each lookup, and a registration is identified by
 * its type together with an optional name. Looking up an absent registration throws, and so does
 * registering the same type and name twice without a reset.
 */
#include "core/di/service_locator.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

struct Repository {
    virtual ~Repository() = default;
    virtual QString name() const = 0;
};
struct RepositoryImpl final : Repository {
    QString name() const override { return QStringLiteral("impl"); }
};
struct Client {
    int id;
};
struct Holder {
    std::shared_ptr<Client> client;
};

class ServiceLocatorTest : public ::testing::Test {
protected:
    ServiceLocator locator;
};

TEST_F(ServiceLocatorTest, LazySingletonIsMadeOnFirstLookupThenShared)
{
    int made = 0;
    // The counter also becomes the client's id: it stays 0 until the first lookup and stops at 1
    // however often the client is asked for.
    locator.registerLazySingleton<Client>([&] { return std::make_shared<Client>(Client{++made}); });
    EXPECT_EQ(made, 0);
    auto a = locator.get<Client>();
    auto b = locator.get<Client>();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(a.get(), b.get());
}

TEST_F(ServiceLocatorTest, FactoryMakesANewInstanceEachTimeWithDependenciesLookedUpWhenItRuns)
{
    locator.registerFactory<Holder>([this] { return std::make_shared<Holder>(Holder{locator.get<Client>()}); });
    // The dependency is registered after the factory: the maker finds it when it runs.
    locator.registerLazySingleton<Client>([] { return std::make_shared<Client>(Client{7}); });
    auto first = locator.get<Holder>();
    auto second = locator.get<Holder>();
    EXPECT_NE(first.get(), second.get());
    // The holders differ but their client is one object, because the factory gets it from a lazy
    // singleton.
    EXPECT_EQ(first->client.get(), second->client.get());
    EXPECT_EQ(first->client->id, 7);
}

TEST_F(ServiceLocatorTest, SingleInstanceAndNamedRegistrationsAreKeptApart)
{
    auto receipt = std::make_shared<Client>(Client{1});
    auto label = std::make_shared<Client>(Client{2});
    locator.registerSingleton<Client>(receipt);
    // The same type as the line before, accepted because the name makes it a separate
    // registration.
    locator.registerSingleton<Client>(label, QStringLiteral("label"));
    EXPECT_EQ(locator.get<Client>().get(), receipt.get());
    EXPECT_EQ(locator.get<Client>(QStringLiteral("label")).get(), label.get());
    EXPECT_TRUE(locator.isRegistered<Client>(QStringLiteral("label")));
    EXPECT_FALSE(locator.isRegistered<Client>(QStringLiteral("other")));
    EXPECT_THROW(locator.get<Client>(QStringLiteral("other")), ServiceNotRegistered);
}

TEST_F(ServiceLocatorTest, AnInterfaceRegistrationHandsOutItsImplementation)
{
    locator.registerLazySingleton<Repository>([] { return std::make_shared<RepositoryImpl>(); });
    EXPECT_EQ(locator.get<Repository>()->name(), QStringLiteral("impl"));
    // The registration is filed under the interface alone, so asking for the implementation's type
    // finds nothing.
    EXPECT_FALSE(locator.isRegistered<RepositoryImpl>());
}

TEST_F(ServiceLocatorTest, RegisteringTheSameTypeAndNameTwiceIsRefused)
{
    locator.registerFactory<Client>([] { return std::make_shared<Client>(Client{1}); });
    // The refusal is a std::logic_error, thrown at registration and not at a later lookup.
    EXPECT_THROW(locator.registerFactory<Client>([] { return std::make_shared<Client>(Client{2}); }), std::logic_error);
    locator.reset();
    EXPECT_FALSE(locator.isRegistered<Client>());
}

} // namespace
} // namespace zv
