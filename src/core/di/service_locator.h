#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <utility>

namespace zv {

class ServiceNotRegistered : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The process-wide registry of services, repositories and state holders.
//
// Kinds of registration:
//  - lazy single instance: made by its maker at the first lookup, then shared;
//  - factory: a new instance at every lookup;
//  - single instance: made by the caller, handed out unchanged;
//  - named: any of the above under a type and an instance name.
// Registering an interface with a maker that builds the implementation hands out the
// implementation. Makers look their own dependencies up when they run, not when registered.
// Everything lives on the interface thread; there is no locking.
class ServiceLocator {
public:
    template <class T> using Maker = std::function<std::shared_ptr<T>()>;

    template <class T> void registerLazySingleton(Maker<T> maker, const QString &name = {})
    {
        add<T>(name, Entry{Kind::LazySingleton, wrap<T>(std::move(maker)), {}});
    }

    template <class T> void registerFactory(Maker<T> maker, const QString &name = {})
    {
        add<T>(name, Entry{Kind::Factory, wrap<T>(std::move(maker)), {}});
    }

    template <class T> void registerSingleton(std::shared_ptr<T> instance, const QString &name = {})
    {
        add<T>(name, Entry{Kind::Singleton, {}, std::static_pointer_cast<void>(std::move(instance))});
    }

    template <class T> bool isRegistered(const QString &name = {}) const
    {
        return m_entries.count(Key{std::type_index(typeid(T)), name}) > 0;
    }

    // Throws ServiceNotRegistered when nothing is registered under T (and name).
    template <class T> std::shared_ptr<T> get(const QString &name = {})
    {
        auto it = m_entries.find(Key{std::type_index(typeid(T)), name});
        if (it == m_entries.end())
            throw ServiceNotRegistered(std::string("not registered: ") + typeid(T).name() + " "
                                       + name.toStdString());
        Entry &entry = it->second;
        switch (entry.kind) {
        case Kind::Factory:
            return std::static_pointer_cast<T>(entry.maker());
        case Kind::LazySingleton:
            if (!entry.instance)
                entry.instance = entry.maker();
            return std::static_pointer_cast<T>(entry.instance);
        case Kind::Singleton:
            break;
        }
        return std::static_pointer_cast<T>(entry.instance);
    }

    template <class T> void unregister(const QString &name = {})
    {
        m_entries.erase(Key{std::type_index(typeid(T)), name});
    }

    // Drops every registration and the instances it holds, newest first.
    void reset();

private:
    enum class Kind { LazySingleton, Factory, Singleton };
    struct Entry {
        Kind kind;
        std::function<std::shared_ptr<void>()> maker;
        std::shared_ptr<void> instance;
    };
    using Key = std::pair<std::type_index, QString>;

    template <class T> static std::function<std::shared_ptr<void>()> wrap(Maker<T> maker)
    {
        return [maker = std::move(maker)]() -> std::shared_ptr<void> { return maker(); };
    }

    template <class T> void add(const QString &name, Entry entry)
    {
        Key key{std::type_index(typeid(T)), name};
        if (m_entries.count(key))
            throw std::logic_error(std::string("already registered: ") + typeid(T).name() + " "
                                   + name.toStdString());
        m_entries.emplace(key, std::move(entry));
        m_order.push_back(key);
    }

    std::map<Key, Entry> m_entries;
    std::vector<Key> m_order;
};

// The console's one registry.
ServiceLocator &sl();

} // namespace zv
