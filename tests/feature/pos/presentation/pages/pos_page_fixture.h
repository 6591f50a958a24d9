#pragma once

#include "../cubit/pos_cubit_fixture.h"
#include "core/di/service_locator.h"
#include "core/services/auth_service.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace zv::testing {

// The real repository in the registry, over the fake service; the session's shift is
// emptied before and after each test.
class PosPageFixture : public PosServiceFixture {
protected:
    void SetUp() override
    {
        PosServiceFixture::SetUp();
        sl().registerSingleton<PosRepository>(repository);
        AuthService::shared()->clearPosSession();
    }
    void TearDown() override
    {
        AuthService::shared()->clearPosSession();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        sl().reset();
        PosServiceFixture::TearDown();
    }

    static QWidget *visibleTopLevel(const QString &objectName, int timeoutMs = 30000)
    {
        QWidget *found = nullptr;
        waitUntil(
            [&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == objectName && w->isVisible())
                        found = w;
                return found != nullptr;
            },
            timeoutMs);
        return found;
    }

    // Every label text shown under `root`, to look for a toast or a message.
    static bool showsText(const QString &text)
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *label = qobject_cast<QLabel *>(w); label && label->text() == text)
                return true;
        return false;
    }
};

} // namespace zv::testing
