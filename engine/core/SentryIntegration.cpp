/*
 * A stub crash-report hook: init prints the DSN when one is given, close always prints, and
 * breadcrumbs and errors are discarded.
 */
#include "engine/core/SentryIntegration.h"

#include <iostream>

namespace vendrel::core {

void SentryIntegration::init(std::string_view dsn, std::string_view /*release*/)
{
    // With an empty DSN nothing is printed here, though close still prints its line.
    if (dsn.empty()) {
        return;
    }
    std::cout << "[Sentry Stub] Would initialize with DSN: " << dsn << "\n";
}

void SentryIntegration::close()
{
    std::cout << "[Sentry Stub] Closed\n";
}

void SentryIntegration::addBreadcrumb(std::string_view /*category*/, std::string_view /*message*/) {}

void SentryIntegration::captureError(std::string_view /*message*/) {}

} // namespace vendrel::core
