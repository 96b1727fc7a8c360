#pragma once

#include "uConfig.h"

#include <memory>

// The settings object of the test running now, as the program's main owns its own: tests and
// benchmarks read it here, and hand it to the windows they make as the program does.
inline TConfig* Config = nullptr;

// Makes Config for a scope (loading the settings) and frees it without saving. A load that
// fails leaves Config empty.
class TConfigInstance
{
public:
    explicit TConfigInstance(const TProgramEnvironment& environment)
        : FConfig(std::make_unique<TConfig>(environment))
    {
        Config = FConfig.get();
    }
    ~TConfigInstance() { Config = nullptr; }
    TConfigInstance(const TConfigInstance&) = delete;
    TConfigInstance& operator=(const TConfigInstance&) = delete;

private:
    std::unique_ptr<TConfig> FConfig;
};
