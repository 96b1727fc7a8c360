#pragma once

#include "uConfigField.h"
#include "uInfoVersion.h"
#include "uProgramEnvironment.h"
#include "uRegistry.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QWidget;

inline const QString RegistryBase = QStringLiteral("Software\\Norvane");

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

// Base of a program's persistent settings: a descendant binds its members to fields; the store
// alone loads them from the registry key (writing the defaults of absent values) and saves them.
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

    static TFieldDescRec MakeFieldDescRec(const QString& fieldName, TFieldKind fieldKind,
                                          TFieldData fieldData, qint32 fieldSize,
                                          const QVariant& fieldDefault);
    virtual void AddFields(std::span<const TFieldDescRec> fields);
    virtual void LoadConfig();
    virtual void SaveConfig();
    // Releases the object and what it owns, without saving. The object is gone afterwards.
    virtual void FreeConfig();

    QString ProductMajorVersion() const;
    QString AppCaption(TAppCaption kind) const;
    void SetBeta(bool beta) { FBeta = beta; }
    bool Beta() const override { return FBeta; }

    // Gathers the saves made while it lives (SaveConfig, SaveWindowSetting) into one
    // replacement of the stored settings, made by Commit. Without Commit nothing of them is
    // stored: a save that fails midway leaves the old settings whole.
    class TSaveGroup;

    // Window placement: kind 0 the main window, 1 the window under its object name, 2 under number.
    void SaveWindowSetting(quint8 kind, QWidget* window = nullptr, qint32 number = 0);
    void LoadWindowSetting(quint8 kind, QWidget* window = nullptr, qint32 number = 0);

    // Set when the load found that the settings cannot be stored: saves then store nothing.
    const std::optional<TSettingsNotKept>& SettingsNotKept() const { return FNotKept; }

    const QString& KeyPath() const { return FKeyPath; }
    TInfoVersion& VersionInfo() { return *FVersionInfo; }
    const TInfoVersion& VersionInfo() const { return *FVersionInfo; }
    TApplicationInfo& Application() { return FApplication; }
    const TApplicationInfo& Application() const { return FApplication; }
    const std::vector<std::unique_ptr<TConfigField>>& Fields() const { return FFields; }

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

    QWidget* TargetWindow(quint8 kind, QWidget* window, const char* operation) const;

    std::unique_ptr<TRegistry> FRegistry;
    QString FKeyPath;
    bool FBeta = false;
    bool FPerVersionKey = false;
    TApplicationInfo FApplication;
    std::vector<std::unique_ptr<TConfigField>> FFields;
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
