#include "engine/core/Logger.h"

int main()
{
    vendrel::core::Logger::log(vendrel::core::LogLevel::Info, "Quoravel: starting");
    return 0;
}
