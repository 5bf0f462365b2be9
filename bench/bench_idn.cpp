// domainToASCII over 10,000 mixed domains (ASCII, accented Latin, Cyrillic, Greek, CJK, kana, Hangul,
// Arabic, full-width forms, the other dots) against ICU's UTS 46 nameToASCII on the same UTF-16 input.
// Per-domain time is the "ns_per_domain" counter; ours should stay within twice ICU's.
#include <benchmark/benchmark.h>
#include <unicode/uidna.h>

#include <random>
#include <string>
#include <vector>

#include "Classes/services/IDN.h"

namespace {

constexpr int kDomains = 10000;

// The list is built once, on the first call, and both benchmarks take it before their timed loops,
// so neither pays for building it and both convert the same domains.
const std::vector<std::u16string>& domains() {
  static const std::vector<std::u16string> list = [] {
    const std::u16string labels[] = {
        u"www", u"example", u"mail", u"Bücher", u"café", u"straße", u"пример", u"испытание", u"παράδειγμα",
        u"例え", u"テスト", u"中国", u"한국어", u"실례", u"\u0645\u062B\u0627\u0644", u"ＡＢＣ", u"ﬁnance",
        u"naïve", u"xn--bcher-kva", u"news", u"shop", u"Ελληνικά", u"日本語"};
    const std::u16string tops[] = {u"com", u"org", u"de", u"jp", u"kr", u"рф", u"net"};
    // The plain dot is listed three times, so about three separators in five are ASCII and the
    // rest are U+3002 or U+FF0E.
    const char16_t dots[] = {u'.', u'.', u'.', u'\u3002', u'\uFF0E'};
    // A fixed seed with plain remainders, not a library distribution, gives the same domains on
    // each run and standard library, so timings can be compared.
    std::mt19937 random(3490);
    std::vector<std::u16string> out;
    out.reserve(kDomains);
    for (int i = 0; i < kDomains; ++i) {
      std::u16string domain;
      // One to three labels, each followed by a separator, then a top label with no dot after it:
      // a count of 2 gives the shape label.label.com.
      int count = 1 + static_cast<int>(random() % 3);
      for (int l = 0; l < count; ++l) {
        domain += labels[random() % std::size(labels)];
        domain += dots[random() % std::size(dots)];
      }
      domain += tops[random() % std::size(tops)];
      out.push_back(std::move(domain));
    }
    return out;
  }();
  return list;
}

void BM_DomainToASCII(benchmark::State& state) {
  const auto& list = domains();
  char out[veltrin::idn::kDomainCapacity];
  for (auto _ : state) {
    int failures = 0;
    for (const std::u16string& domain : list) {
      // The length is passed by address, so it is set to the full capacity again for each domain
      // and nothing carries over from the previous call.
      int length = veltrin::idn::kDomainCapacity;
      // The comparison binds tighter than the addition, so each nonzero result adds exactly 1. The
      // sum only gives the results a use; it is not reported.
      failures += veltrin::domainToASCII(domain.data(), static_cast<int>(domain.size()), out, &length) != 0;
      benchmark::DoNotOptimize(out);
    }
    benchmark::DoNotOptimize(failures);
  }
  // The rate flag divides the domains converted by the CPU time spent and the invert flag turns
  // that over into time per domain: 1,000,000 domains in one second come out as one millionth of a
  // second.
  state.counters["ns_per_domain"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kDomains,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DomainToASCII)->Unit(benchmark::kMillisecond);

void BM_ICUNameToASCII(benchmark::State& state) {
  const auto& list = domains();
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_DEFAULT, &status);
  if (U_FAILURE(status)) {
    state.SkipWithError("uidna_openUTS46 failed");
    return;
  }
  UChar out[1024];
  for (auto _ : state) {
    int failures = 0;
    for (const std::u16string& domain : list) {
      // ICU functions return at once when the status passed in already holds a failure, so a
      // status kept across domains would turn every call after the first failure into a no-op and
      // flatter the timing.
      UErrorCode error = U_ZERO_ERROR;
      UIDNAInfo info = UIDNA_INFO_INITIALIZER;
      uidna_nameToASCII(idna, reinterpret_cast<const UChar*>(domain.data()), static_cast<int32_t>(domain.size()), out,
                        1024, &info, &error);
      // ICU reports a domain that breaks the IDNA rules in info.errors while the status stays
      // successful, so both have to be looked at to count a failure.
      failures += U_FAILURE(error) || info.errors != 0;
      benchmark::DoNotOptimize(out);
    }
    benchmark::DoNotOptimize(failures);
  }
  uidna_close(idna);
  state.counters["ns_per_domain"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kDomains,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ICUNameToASCII)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
