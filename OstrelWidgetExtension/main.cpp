// The widget extension's program entry: the widget host runs OstrelWidget, as the system
// runs a widget's main, with the app group the extension shares with the app and the names
// of the app's data folder.
#include <string>

#include "OstrelKit/foundation/BuildConstants.h"
#include "OstrelKit/foundation/PlatformNames.h"
#include "OstrelWidgetExtension/AppGroupRecordCheck.h"
#include "OstrelWidgetExtension/OstrelWidget.h"
#include "platform/core/DataFolder.h"
#include "platform/widgetkit/WidgetHost.h"

int main(int argc, char** argv) {
    platform::setAppNames(ostrel::platformNames());
    platform::WidgetHostEnvironment environment;
    environment.programName = std::string(ostrel::kWidgetProgramName);
    environment.appGroup = std::string(ostrel::kAppGroupIdentifier);
    environment.checkRecord = ostrel::widget::appGroupRecordProblem;
    return platform::widgetMain<ostrel::widget::OstrelWidget>(argc, argv, environment);
}
