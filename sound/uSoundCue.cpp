/*
 * Picks a cue from a sound setting: type 0 never looks at path, any other type goes by what
 * CheckWaveFile finds.
 */
#include "uSoundCue.h"

using namespace Qt::StringLiterals;

QString BuiltInSoundPath(TBuiltInSound sound)
{
    switch (sound) {
    case TBuiltInSound::Beep:
        return u":/sounds/BEEP.wav"_s;
    case TBuiltInSound::Final:
        break;
    }
    return u":/sounds/FIN.wav"_s;
}

TSoundCue ChooseSoundCue(qint32 type, const QString& path, TBuiltInSound builtIn)
{
    TSoundCue cue;
    if (type == 0) {
        cue.Kind = TCueKind::BuiltIn;
        cue.BuiltIn = builtIn;
        return cue;
    }
    // Kept for a warning too, to tell which file failed.
    cue.FilePath = path;
    cue.Problem = CheckWaveFile(path);
    cue.Kind = cue.Problem == TWaveProblem::None ? TCueKind::File : TCueKind::Warning;
    return cue;
}
