#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace zv::testing {

// Sets the machine's own zone (TZ) for as long as it lives.
class MachineZone {
public:
    explicit MachineZone(const char *id) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", id);
        tzset();
    }
    ~MachineZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    MachineZone(const MachineZone &) = delete;
    MachineZone &operator=(const MachineZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace zv::testing
