#pragma once
// The exponential algorithm of a Kelvin chain over one step, exact for a
// stress that changes linearly within the step.  Unit mu of compliance
// a_mu = 1/E_mu and retardation time tau_mu carries the hidden strain
// gamma_mu; over a step dt, with beta = exp(-dt/tau) and
// lambda = tau/dt (1 - beta):
//   creep strain increment   d_eps'' = sum (1 - beta_mu) gamma_mu
//   incremental compliance   1/E''   = 1/E0 + sum (1 - lambda_mu) a_mu
//   d_sigma                          = E'' D1 (d_eps - d_eps_free - d_eps'')
//   hidden strains at step end       gamma_mu <- beta_mu gamma_mu + lambda_mu a_mu C1 d_sigma
// where D1 and C1 = D1^-1 are the isotropic stiffness and compliance of unit
// modulus (Poisson's ratio of the concrete).
#include "model/arrays.hpp"

namespace ts::creep {

// beta and lambda of every unit for a step dt > 0.
void stepFactors(const Vec<double>& TAU, double dt, Vec<double>& BETA, Vec<double>& LAMBDA);

// The incremental modulus from the step's modulus E0 and the unit compliances.
double incrementalModulus(double E0, const Vec<double>& a, const Vec<double>& LAMBDA);

// C1 * sigma: the strain of stress sigma at unit modulus and Poisson's ratio nu
// (engineering shear strains).
void unitCompliance(double nu, const double sigma[6], double eps[6]);

}  // namespace ts::creep
