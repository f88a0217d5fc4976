#include "steel/laws.hpp"

#include <cmath>

namespace ts {

namespace {

// The slope of the bars' bounding lines beyond yield.
double hardeningModulus(double E) { return E / 100.0; }

}  // namespace

// E = 0 has no finite yield strain (fy/E), and with fy = 0 not even a
// defined one; a bar without modulus carries no stress, which is also what
// the elastic branch gives for fy > 0.  fy = 0 needs no care: both bounding
// lines become Eh*eps and the bar hardens linearly from the origin.
double STLAW(double E, double fy, double eps, double epsLast, double sigLast, double epsMin,
             double epsMax) {
    if (E == 0.0) return 0.0;
    const double epsy = fy / E;
    const double Eh = hardeningModulus(E);
    const double sigUp = fy + Eh * (eps - epsy);
    const double sigDn = -fy + Eh * (eps + epsy);

    if (eps >= epsMax || eps <= epsMin) {
        if (eps > -epsy && eps < epsy) return E * eps;
        if (eps >= epsy) return sigUp;
        return sigDn;
    }
    if (epsMax < epsy && epsMin > -epsy) return E * eps;  // never yielded
    const double trial = sigLast + E * (eps - epsLast);
    if (trial >= sigUp) return sigUp;
    if (trial <= sigDn) return sigDn;
    return trial;
}

// Without a positive s1 the envelope has no ascending branch and no finite
// secant; 0 keeps every matrix that uses the modulus finite.
double bondK0(const BondParams& p) {
    if (!(p.s1 > 0.0)) return 0.0;
    return (p.taumax / std::pow(6.0, p.alpha)) / (p.s1 / 6.0);
}

namespace {

// The envelope for s >= 0.  The intervals are tested in order, so a branch
// of zero length (s3 = s2) is never entered and never divides by zero.
// With s1 <= 0 every break point collapses onto zero slip and what is left
// is the residual branch, the limit of the curve as s1 -> 0.
double envPos(const BondParams& p, double s) {
    const double tf = 0.15 * p.taumax;
    if (!(p.s1 > 0.0)) return s > 0.0 ? tf : 0.0;
    const double s1 = p.s1;
    const double s2 = p.r2 * s1;
    const double s3 = p.r3 * s1;
    if (s < s1 / 6.0) return bondK0(p) * s;
    if (s < s1) return p.taumax * std::pow(s / s1, p.alpha);
    if (s < s2) return p.taumax;
    if (s < s3) return p.taumax - (p.taumax - tf) * (s - s2) / (s3 - s2);
    return tf;
}

// Elastic unloading with K0B from the last bond stress towards zero,
// stopping there (slip decreasing for a positive stress, increasing for a
// negative one).  With s1 <= 0 the unloading line is vertical (K0B -> inf):
// the stress drops to zero at once.
double unloadToZero(const BondParams& p, double tLast, double d) {
    if (!(p.s1 > 0.0)) return 0.0;
    const double t = tLast + bondK0(p) * d;
    if (d < 0.0) return t < 0.0 ? 0.0 : t;
    return t > 0.0 ? 0.0 : t;
}

}  // namespace

double BOENV(const BondParams& p, double s) {
    // Mirrored: each negative interval is closed on the side nearer zero.
    if (s >= 0.0) return envPos(p, s);
    return -envPos(p, -s);
}

// A last state whose slip and bond stress have opposite signs (elastic
// unloading carried across zero slip) fits none of the rules.  There the
// sign of the bond stress decides, as it would have a moment earlier: a
// slip change that lowers the stress magnitude unloads elastically with
// K0B and stops at zero; one that raises it reloads on the straight line
// towards the extreme point of that stress sign.  Both stay between the
// last stress and the envelope values already reached, and both meet the
// last point continuously.  The divisors cannot vanish: inside the reached
// range, s_min < s < s_last when slip decreases and s_last < s < s_max
// when it increases.
double BOLAW(const BondParams& p, double s, double sLast, double tLast, double sMin, double tMin,
             double sMax, double tMax) {
    if (s <= sMin || s >= sMax) return BOENV(p, s);
    const double d = s - sLast;
    if (d == 0.0) return tLast;
    const bool posState = sLast >= 0.0 && tLast >= 0.0;
    const bool negState = sLast <= 0.0 && tLast <= 0.0;

    if (d < 0.0) {
        if (negState) return tLast + d * (tLast - tMin) / (sLast - sMin);
        if (posState) return unloadToZero(p, tLast, d);
        if (tLast > 0.0) return unloadToZero(p, tLast, d);        // s_last < 0 < tau_last
        return tLast + d * (tLast - tMin) / (sLast - sMin);      // tau_last < 0 < s_last
    }
    if (posState) return tLast + d * (tLast - tMax) / (sLast - sMax);
    if (negState) return unloadToZero(p, tLast, d);
    if (tLast < 0.0) return unloadToZero(p, tLast, d);            // tau_last < 0 < s_last
    return tLast + d * (tLast - tMax) / (sLast - sMax);          // s_last < 0 < tau_last
}

namespace {

// The joint spring's envelope in opening beyond the yield opening dy: the
// two softening lines from (dy, R) through (d1, Rr) to (d2, 0), then zero.
double softening(double delta, double R, double dy, double d1, double d2) {
    const double Rr = 0.25 * R;
    if (delta < d1) return R + (delta - dy) * (R - Rr) / (dy - d1);
    if (delta < d2) return Rr + (delta - d1) * Rr / (d1 - d2);
    return 0.0;
}

}  // namespace

double jointEnvelope(double delta, double k, double R, double PCD1, double PCD2) {
    if (!(delta > 0.0) || !(k > 0.0) || !(R > 0.0)) return 0.0;
    const double dy = R / k;
    if (delta < dy) return k * delta;
    return softening(delta, R, dy, PCD1 * dy, PCD2 * dy);
}

// Cases the softening rules leave open:
// - k <= 0: no yield opening exists (R/k is infinite or meaningless), so the
//   spring stays linear, sigma = k*delta, and never yields.
// - R <= 0: no tensile strength; sigma = 0 for every delta >= 0 and k*delta
//   for delta < 0, whatever the history (the secant would otherwise carry a
//   closing slope into opening).  The yield flag follows the usual rule.
// - delta1 = delta_y or delta1 = delta2: the branch of zero length is never
//   entered (intervals are tested in order), so nothing divides by zero.
// - secant with dLast = 0 and closing (delta < 0): k*delta.  Opening from
//   dLast = 0 is a reopening (below).
//
// Reopening a crack.  Inside the reached range the law runs along the line
// through the origin and the last point.  From a closed last point (dLast
// < 0, on sigma = k*delta) that line has the full slope k: a crack that had
// softened to no strength would reopen as if healed, with tension up to
// k*dMax.  So once the spring has yielded, an opening delta > 0 from a last
// point at or below zero runs along the secant from the origin to the
// envelope at the largest opening, (dMax, env(dMax)), the envelope taken
// with the strength frozen at yield: the stress never exceeds env(dMax).
// A last point that stayed open lies on that secant already, and the path
// keeps the line through it.  (The caller hands the frozen strength in as R
// once the spring has yielded; the reopening takes it from the history so
// that it holds whatever R says.)
double NPLAW(double delta, double k, double R, double PCD1, double PCD2, PairHistory& h) {
    double sig = 0.0;
    if (!(k > 0.0)) {
        sig = k * delta;
    } else {
        const double dy = R / k;
        const double d1 = PCD1 * dy;
        const double d2 = PCD2 * dy;
        if (delta >= h.dMax || delta <= h.dMin) {
            if (delta < 0.0 || delta < dy) {
                sig = k * delta;
            } else {
                if (h.yielded == 0) {
                    h.frozen = R;
                    h.yielded = 1;
                }
                sig = softening(delta, R, dy, d1, d2);
            }
        } else if (h.dMax <= dy) {
            sig = k * delta;
        } else if (h.yielded != 0 && delta > 0.0 && h.dLast <= 0.0) {
            sig = delta * (jointEnvelope(h.dMax, k, h.frozen, PCD1, PCD2) / h.dMax);
        } else if (h.dLast != 0.0) {
            sig = h.sLast + (delta - h.dLast) * h.sLast / h.dLast;
        } else {
            sig = delta < 0.0 ? k * delta : h.sLast;
        }
        if (R <= 0.0) sig = delta < 0.0 ? k * delta : 0.0;
    }

    if (delta < h.dMin) {
        h.dMin = delta;
    } else if (delta > h.dMax) {
        h.dMax = delta;
    }
    h.dLast = delta;
    h.sLast = sig;
    return sig;
}

namespace {

double clampSecant(double secant, double initial, double lowest) {
    if (!(secant > lowest)) return lowest;  // also a secant that is not a number
    return secant < initial ? secant : initial;
}

}  // namespace

double jointSecant(double delta, double sig, double k, int yielded, double dMax) {
    if (!(k > 0.0) || delta == 0.0) return k;
    if (yielded != 0 && delta > 0.0 && delta >= dMax) return SECANT_FLOOR * k;
    return clampSecant(sig / delta, k, SECANT_FLOOR * k);
}

double barSecant(double E, double fy, double eps, double sig) {
    if (!(E > 0.0) || std::fabs(sig) < fy || eps == 0.0) return E;
    return clampSecant(sig / eps, E, hardeningModulus(E));
}

double bondSecant(const BondParams& p, double s, double tau) {
    const double K0 = bondK0(p);
    if (!(K0 > 0.0) || std::fabs(s) <= p.s1 / 6.0) return K0;
    return clampSecant(tau / s, K0, SECANT_FLOOR * K0);
}

}  // namespace ts
