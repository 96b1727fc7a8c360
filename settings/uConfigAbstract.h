#pragma once

#include "uInfoVersion.h"
#include "uProgramEnvironment.h"
#include "uRegistry.h"
#include "uWindowSetting.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

// How a setting is stored.
enum class TFieldKind : quint8
{
    fdString = 0,
    fdInteger = 1,
    fdBoolean = 2,
    fdSubKey = 4,
    fdStringList = 5,
};

// The member a field is bound to; the settings object never owns it. An 8-bit integer member
// takes the low 8 bits of the stored integer and is saved as a whole 32-bit integer.
using TFieldData = std::variant<std::monostate, QString*, qint32*, quint32*, quint8*, bool*>;

// One persisted setting, as a descendant declares it.
struct TFieldDescRec
{
    QString FieldName;
    TFieldKind FieldKind = TFieldKind::fdString;
    TFieldData FieldData;
    QVariant FieldDefault; // text, 32-bit integer or boolean
};

// The program's captions, by the numbers they have always had.
enum class TAppCaption : quint8
{
    TitleAndVersion = 0, // "Vardule - Version 4.2"
    TitleVersion = 1,    // "Vardule 4.2"
    Title = 2,           // "Vardule"
    BaseName = 3,        // the program's base name, "VARDULE"
};

// Why the settings cannot be kept: the folder they live in and the system's reason.
struct TSettingsNotKept
{
    QString Folder;
    QString Reason;
};

// Base of a program's persistent settings: a descendant binds its members to fields, which are
// loaded from the registry key (the defaults of absent values written first) and saved to it.
// A save goes from here to the key (uRegistry), which holds the file's text (uIniDocument) and
// stores it in one replacement of the file (uSettingsFile).
//
// When the settings cannot be stored at start (no home folder, a read-only one, a full disk),
// the program runs all the same on the values it could read and the defaults: the load records
// why (SettingsNotKept) and every later save is left out, without error. A file that cannot be
// read still stops the load.
class TConfigAbstract : public TVersionOwner
{
public:
    virtual ~TConfigAbstract();
    TConfigAbstract(const TConfigAbstract&) = delete;
    TConfigAbstract& operator=(const TConfigAbstract&) = delete;

    // Refuses the kinds kept for a sub-key (fdSubKey, fdStringList), which no field may have.
    static TFieldDescRec MakeFieldDescRec(const QString& fieldName, TFieldKind fieldKind,
                                          TFieldData fieldData, const QVariant& fieldDefault);
    // Fields without a name are left out; one bound to no member, or to a member of another
    // type than its kind's, is refused.
    virtual void AddFields(std::span<const TFieldDescRec> fields);
    virtual void LoadConfig();
    virtual void SaveConfig();

    QString ProductMajorVersion() const;
    QString AppCaption(TAppCaption kind) const;
    void SetBeta(bool beta) { FBeta = beta; }
    bool Beta() const override { return FBeta; }

    // Gathers the saves made while it lives (SaveConfig, SaveWindowSetting) into one
    // replacement of the stored settings, made by Commit. Without Commit nothing of them is
    // stored: a save that fails midway leaves the old settings whole.
    class TSaveGroup;

    // A window's stored placement, under its record's name (see WindowSettingName). The
    // windows read it from and apply it to their widgets (uWindowPlacement). Nothing is
    // written where the settings cannot be kept.
    void WriteWindowSetting(const TWindowSettingRec& rec);
    // The stored value, up to TWindowSettingRec::Size bytes; none when the key or the value is
    // absent. A longer value stops the reading, as any value that cannot be read.
    std::optional<QByteArray> ReadWindowSetting(const QString& name);

    // Set when the load found that the settings cannot be stored: saves then store nothing.
    const std::optional<TSettingsNotKept>& SettingsNotKept() const { return FNotKept; }

    TInfoVersion& VersionInfo() { return *FVersionInfo; }
    const TInfoVersion& VersionInfo() const { return *FVersionInfo; }
    TApplicationInfo& Application() { return FApplication; }
    const TApplicationInfo& Application() const { return FApplication; }

protected:
    // Builds the version information, the key path and the registry accessor.
    TConfigAbstract(bool perVersionKey, const TProgramEnvironment& environment);
    // The descendant's constructor calls this first: DefineFields, then LoadConfig.
    void DefineAndLoad();
    virtual void DefineFields() = 0;

private:
    // One use of the registry key: the outermost opens it and closes it; Store flushes the
    // changes when no group around it waits to do so.
    class TKeyUse
    {
    public:
        TKeyUse(TConfigAbstract& store, bool canCreate);
        ~TKeyUse();
        TKeyUse(const TKeyUse&) = delete;
        TKeyUse& operator=(const TKeyUse&) = delete;
        bool IsOpen() const { return FOpen; }
        void Store();

    private:
        TConfigAbstract& FStore;
        bool FOpen = false;
    };

    std::unique_ptr<TRegistry> FRegistry;
    QString FKeyPath;
    bool FBeta = false;
    bool FPerVersionKey = false;
    TApplicationInfo FApplication;
    std::vector<TFieldDescRec> FFields;
    std::unique_ptr<TInfoVersion> FVersionInfo;
    int FKeyUses = 0;
    std::optional<TSettingsNotKept> FNotKept;
};

class TConfigAbstract::TSaveGroup
{
public:
    explicit TSaveGroup(TConfigAbstract& store);
    TSaveGroup(const TSaveGroup&) = delete;
    TSaveGroup& operator=(const TSaveGroup&) = delete;
    // Stores every save made in the group, at once.
    void Commit();

private:
    TKeyUse FUse;
};
