// Signing one timeline request: base string, HMAC-SHA1 and the Authorization header.
#include <benchmark/benchmark.h>

#include "Classes/api/OAMutableURLRequest.h"

namespace {

// The keys are built once outside the loop, while the request is new in each pass, so building it
// and signing it are both timed. The parameters sit in the address's query, which OAuth signs as
// well.
void BM_SignTimelineRequest(benchmark::State& state) {
  veltrin::OAConsumer consumer("hYiECJWNIuV5sCyCrvZJLP", "pRmP2xmUvWpSotvmXUP9WxyaZbRdC9DuCIX0E5Jz7U4");
  veltrin::OAToken token("14253617-PZVV1eBAsDJrr3NOzrbxgv3LmHtBYkq0fSZ9OFWmQ", "tb7z7lDCW0gnsQ2jUkrhVdeBA6UT3vdiKmKYtkAVg");
  for (auto _ : state) {
    veltrin::OAMutableURLRequest request(
        "http://127.0.0.1:8080/1/statuses/home_timeline.json?since_id=1234567890123456789&count=200", consumer, token);
    // Has to run before the signature is read on the next line.
    request.prepare();
    benchmark::DoNotOptimize(request.signature());
  }
}
// A fixed count replaces the library's own calibration, so both signing benchmarks average over
// the same 10,000 passes.
BENCHMARK(BM_SignTimelineRequest)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_SignStatusUpdate(benchmark::State& state) {
  veltrin::OAConsumer consumer("hYiECJWNIuV5sCyCrvZJLP", "pRmP2xmUvWpSotvmXUP9WxyaZbRdC9DuCIX0E5Jz7U4");
  veltrin::OAToken token("14253617-PZVV1eBAsDJrr3NOzrbxgv3LmHtBYkq0fSZ9OFWmQ", "tb7z7lDCW0gnsQ2jUkrhVdeBA6UT3vdiKmKYtkAVg");
  for (auto _ : state) {
    veltrin::OAMutableURLRequest request("http://127.0.0.1:8080/1/statuses/update.json", consumer, token);
    // Method and body are set before prepare(), because the OAuth base string covers the method
    // and the form parameters.
    request.setHTTPMethod("POST");
    // The values are already percent-encoded, as a form body requires: "%23commute" is "#commute".
    request.setHTTPBody("status=Reading%20the%20paper%20on%20the%20train%20%23commute%20%40someone%20http%3A%2F%2Fexample.org"
                        "&in_reply_to_status_id=1234567890123456789&source=Veltrin");
    request.prepare();
    benchmark::DoNotOptimize(request.signature());
  }
}
BENCHMARK(BM_SignStatusUpdate)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
