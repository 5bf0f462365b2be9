// veltrin-service: runs the stand-in service until SIGINT or SIGTERM; SIGUSR1 answers what its slow rules hold.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <iostream>

#include "PrivateFiles.h"
#include "Server.h"
#include "ServiceOptions.h"

int main(int argc, char** argv) {
  // Everything the service writes (its data, certificates, uploaded media, the log) holds the demo
  // accounts' passwords or their posts: the person's alone, whatever umask it was started with.
  ::umask(077);
  using veltrin::service::Server;
  using veltrin::service::ServiceOptions;
  ServiceOptions options;
  std::string error;
  if (!options.parse(argc, argv, &error)) {
    std::cerr << "veltrin-service: " << error << "\n" << ServiceOptions::usage();
    return 2;
  }
  if (options.seedOnly) {
    Server seeder(options);
    if (!seeder.openData(&error)) {
      std::cerr << "veltrin-service: " << error << "\n";
      return 1;
    }
    return 0;
  }
  // Block the stop signals in every thread; the main thread waits for them below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // The output names the demo accounts' passwords: a log file it goes to is the user's alone.
  veltrin::service::PrivateFiles::restrictDescriptor(1);
  veltrin::service::PrivateFiles::restrictDescriptor(2);

  Server server(options);
  if (!server.start(&error)) {
    std::cerr << "veltrin-service: " << error << "\n";
    return 1;
  }
  std::cout << "Veltrin stand-in service\n"
            << "  API, search and web:  http://" << server.address() << "\n"
            << "  the same over https:  https://" << server.tlsAddress() << "\n"
            << "  CA certificate:       " << server.caPath() << "\n";
  for (const auto& account : server.demoAccounts()) {
    std::cout << "DEMO screen_name=" << account.screenName << " password=" << account.password
              << " user_id=" << account.userId << "\n";
  }
  std::cout << "READY http=" << server.address() << " https=" << server.tlsAddress() << " ca=" << server.caPath()
            << std::endl;

  int received = 0;
  while (sigwait(&signals, &received) == 0 && received == SIGUSR1) server.releaseHeld();
  std::cout << "stopping (signal " << received << ")" << std::endl;
  server.stop();
  return 0;
}
