#include "app/ControllerApp.h"
#include "app/DefaultComponents.h"
#include "components/ComponentLibraries.h"

int main(int argc, char** argv) {
    int result = 0;
    {
        CControllerApp app(argc, argv, MakeDefaultRegistry());
        result = app.InitInstance();
    } // the window, its components and the application are gone
    ShutdownComponentLibraries();
    return result;
}
