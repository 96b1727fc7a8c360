#pragma once

#include "FakeVersionOwner.h"
#include "uInfoVersion.h"
#include "uVersionData.h"

#include <QString>
#include <memory>

using namespace Qt::StringLiterals;

// Version data for the about box's tests: Vardule's own, with the mail address present or not,
// and a fixed host system.
struct TAboutFixture : TFakeVersionOwner
{
    // Declared before info, which is given its address, so it is destroyed after it.
    TVersionResource resource = VarduleVersionResource();
    std::unique_ptr<TInfoVersion> info;

    static QString Key(const char* name)
    {
        // Key("URL") gives \StringFileInfo\040C04E4\URL.
        return u"\\StringFileInfo\\040C04E4\\"_s + QLatin1String(name);
    }

    static TOSVersion WindowsNT(const QString& servicePack = QString())
    {
        TOSVersion os;
        os.MajorVersion = 5;
        os.MinorVersion = 0;
        os.BuildNumber = 2195;
        os.PlatformId = 2;
        os.ServicePack = servicePack;
        return os;
    }

    TAboutFixture(bool withMail, const TOSVersion& os)
    {
        if (!withMail)
            resource.Strings.remove(Key("eMail"));
        info = std::make_unique<TInfoVersion>(this, &resource, os);
    }
    explicit TAboutFixture(bool withMail) : TAboutFixture(withMail, WindowsNT()) {}
};
