// Entry point: initialise, run the session, shut down.
#include "app/Program.h"
#include "app/Session.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    app::StartProgram(instance);
    int result = 0;
    {
        app::Session session;
        result = session.Run(showCommand);
    }
    app::EndProgram();
    return result;
}
