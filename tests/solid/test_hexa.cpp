// Eight-node hexahedron: geometry, dense determinant and inverse, elastic
// matrix, stiffness, strains, stresses and internal forces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "model/store.hpp"
#include "solid/hexa.hpp"

namespace ts {
namespace {

// Corner signs in the element's node order.
constexpr std::array<int, 8> SX = {-1, 1, 1, -1, -1, 1, 1, -1};
constexpr std::array<int, 8> SY = {-1, -1, 1, 1, -1, -1, 1, 1};
// Entry a - 1 belongs to node a. Nodes 1 to 4 go round the face zeta = -1 and nodes 5 to 8 sit
// above them in the same order, so node a + 4 differs from node a in zeta alone.
constexpr std::array<int, 8> SZ = {-1, -1, -1, -1, 1, 1, 1, 1};

// Rounding of the Gauss abscissa 0.57735027 against 1/sqrt(3).
constexpr double GAUSS_TOL = 1e-7;

// Gives each test a new store, the filled Gauss rule R and one work point P. The helpers are
// called in the order box, then point or stiffness, because the latter two read the coordinates
// and connectivity that box writes.
class HexaTest : public ::testing::Test {
protected:
    // Held by pointer so that a test can swap in an untouched store halfway, as the assembly test
    // does; IPOS then has to be filled again.
    std::unique_ptr<ModelStore> S = makeStore();
    HexRule R;
    // Overwritten by each JACOB or BMAT call, so STRN8 and FINT8 must follow the point() call for
    // the Gauss point they are meant to use.
    HexPoint P;

    void SetUp() override {
        GAUSS8(R);
        // With the identity map, dof k sits in row and column k of GK, and the tests can index it
        // directly by 3(n - 1) + m.
        for (int k = 1; k <= MXDOF; ++k) S->IPOS(k) = k;
    }

    // Element e on global nodes first..first+7, as an axis-aligned box
    // [x0, x0 + lx] x [y0, y0 + ly] x [z0, z0 + lz].
    void box(int e, int first, double lx, double ly, double lz, double x0 = 0.0,
             double y0 = 0.0, double z0 = 0.0) {
        for (int a = 1; a <= 8; ++a) {
            const int n = first + a - 1;
            S->ICON(a, e) = n;
            // (SX + 1) / 2 turns the sign -1 into 0 and +1 into 1. With x0 = 7 and lx = 2, node 1
            // lands at x = 7 and node 2 at x = 9.
            S->CX(n) = x0 + lx * (SX[a - 1] + 1) / 2;
            S->CY(n) = y0 + ly * (SY[a - 1] + 1) / 2;
            S->CZ(n) = z0 + lz * (SZ[a - 1] + 1) / 2;
        }
    }

    void point(int e, int g) {
        JACOB(e, g, S->CX, S->CY, S->CZ, S->ICON, R, P);
        // BMAT gets no coordinates: it depends on what JACOB has just left in P for the same g, so
        // the two calls cannot change places.
        BMAT(g, R, P);
    }

    // Needs the element's nodes in place. The entries are added to GK, so successive calls for
    // several elements build up one matrix and a repeated call would count an element twice.
    void stiffness(int e, double E, double nu) {
        S->EMOD(e) = E;
        S->PRAT(e) = nu;
        STIF8(*S, e, R);
    }
};

TEST_F(HexaTest, GaussRuleSignsAndShapeValues) {
    const double c = 0.57735027;
    for (int g = 1; g <= 8; ++g) {
        // Exact comparison holds because multiplying c by 1 or -1 does not round. Point g lies
        // towards corner g, which lets the same index serve for points and nodes.
        EXPECT_EQ(R.GPXI(g), SX[g - 1] * c) << g;
        EXPECT_EQ(R.GPETA(g), SY[g - 1] * c) << g;
        EXPECT_EQ(R.GPZETA(g), SZ[g - 1] * c) << g;
        double sum = 0.0;
        for (int a = 1; a <= 8; ++a) sum += R.SHP(a, g);
        EXPECT_NEAR(sum, 1.0, 1e-14) << g;
        // The node whose corner the point is nearest has the largest value.
        for (int a = 1; a <= 8; ++a) {
            if (a != g) {
                EXPECT_GT(R.SHP(g, g), R.SHP(a, g)) << g << ' ' << a;
            }
        }
    }
    // Point 1 is nearest to corner 1, so node 1 has the largest value there and node 7, diagonally
    // opposite, the smallest.
    int big = 1, small = 1;
    for (int a = 2; a <= 8; ++a) {
        if (R.SHP(a, 1) > R.SHP(big, 1)) big = a;
        if (R.SHP(a, 1) < R.SHP(small, 1)) small = a;
    }
    EXPECT_EQ(big, 1);
    EXPECT_EQ(small, 7);
    // Each shape value is a product of one factor per axis, hi towards the node and lo away from
    // it. At point 1 this gives about 0.7887 cubed = 0.4906 for node 1 and 0.2113 cubed = 0.0094
    // for node 7.
    const double lo = (1 - c) / 2, hi = (1 + c) / 2;
    EXPECT_NEAR(R.SHP(1, 1), hi * hi * hi, 1e-15);
    EXPECT_NEAR(R.SHP(7, 1), lo * lo * lo, 1e-15);
}

TEST_F(HexaTest, UnitAndStretchedBoxJacobian) {
    struct Case {
        double lx, ly, lz;
    };
    for (const Case& k : {Case{1, 1, 1}, Case{2, 3, 4}, Case{0.5, 10, 0.25}}) {
        // The offset origin checks that moving the box as a whole changes neither the determinant
        // nor the inverse, since only coordinate differences matter.
        box(1, 1, k.lx, k.ly, k.lz, 7.0, -3.0, 1.5);
        for (int g = 1; g <= 8; ++g) {
            JACOB(1, g, S->CX, S->CY, S->CZ, S->ICON, R, P);
            // The natural cube has sides of 2 and volume 8, so the determinant is the box volume
            // over 8: sides 2, 3, 4 give 24 / 8 = 3. The tolerance scales with the volume to stay
            // a relative one.
            EXPECT_NEAR(P.DETJ, k.lx * k.ly * k.lz / 8, 1e-14 * k.lx * k.ly * k.lz) << g;
            // Along x, x = x0 + lx (1 + xi) / 2, so dx/dxi is lx / 2 and its inverse 2 / lx; a
            // side of 0.5 gives 4. The axes of a box do not mix, hence the zeros off the diagonal.
            const double diag[3] = {2 / k.lx, 2 / k.ly, 2 / k.lz};
            for (int i = 1; i <= 3; ++i) {
                for (int j = 1; j <= 3; ++j) {
                    EXPECT_NEAR(P.XJI(i, j), i == j ? diag[i - 1] : 0.0, 1e-12) << g;
                }
            }
            // Natural derivatives of the rule at every point.
            for (int gp = 1; gp <= 8; ++gp) {
                const double xi = R.GPXI(gp), eta = R.GPETA(gp), ze = R.GPZETA(gp);
                for (int a = 1; a <= 8; ++a) {
                    // The shape function is (1 + SX xi)(1 + SY eta)(1 + SZ zeta) / 8.
                    // Differentiating by one coordinate replaces that coordinate's factor with its
                    // sign and leaves the other two factors.
                    EXPECT_NEAR(R.DNXI(a, gp), SX[a - 1] * (1 + SY[a - 1] * eta) * (1 + SZ[a - 1] * ze) / 8, 1e-15);
                    EXPECT_NEAR(R.DNETA(a, gp), SY[a - 1] * (1 + SX[a - 1] * xi) * (1 + SZ[a - 1] * ze) / 8, 1e-15);
                    EXPECT_NEAR(R.DNZETA(a, gp), SZ[a - 1] * (1 + SX[a - 1] * xi) * (1 + SY[a - 1] * eta) / 8, 1e-15);
                }
            }
        }
    }
}

TEST_F(HexaTest, NodesAgainstTheOrderGiveNegativeDeterminant) {
    box(1, 1, 1, 1, 1);
    // Exchanging the bottom and top faces makes z fall as zeta rises: dz/dzeta = -0.5. The
    // determinant becomes 0.5 * 0.5 * -0.5 = -0.125 and the inverse entry 1 / -0.5 = -2, so JACOB
    // passes the sign on instead of dropping it.
    for (int a = 1; a <= 4; ++a) std::swap(S->ICON(a, 1), S->ICON(a + 4, 1));
    JACOB(1, 3, S->CX, S->CY, S->CZ, S->ICON, R, P);
    EXPECT_NEAR(P.DETJ, -0.125, 1e-15);
    EXPECT_NEAR(P.XJI(3, 3), -2.0, 1e-12);
}

// An isoparametric element reproduces any linear displacement field exactly,
// however distorted: B u must give the field's strain at every point.  This
// exercises JACOB, MINVLU and BMAT together on a full Jacobian.
TEST_F(HexaTest, DistortedElementReproducesLinearField) {
    // Offsets per node in x, y, z, irregular enough to fill the whole Jacobian but small enough
    // against the sides 2, 1.5 and 1 to keep the determinant positive, which the loop over the
    // points checks.
    const double pert[8][3] = {{0.1, -0.05, 0.02}, {0.3, 0.1, -0.1}, {-0.2, 0.15, 0.05},
                               {0.05, -0.1, 0.2},  {-0.1, 0.2, 0.1}, {0.2, -0.2, 0.3},
                               {0.1, 0.1, -0.15},  {-0.15, 0.05, 0.1}};
    box(1, 1, 2.0, 1.5, 1.0);
    for (int a = 1; a <= 8; ++a) {
        S->CX(a) += pert[a - 1][0];
        S->CY(a) += pert[a - 1][1];
        S->CZ(a) += pert[a - 1][2];
    }
    // G[i][j] is the derivative of displacement i by coordinate j. It is not symmetric, so the
    // field also contains a rotation, which must leave no trace in the strains.
    const double G[3][3] = {{1e-3, 2e-3, -4e-3}, {5e-4, -3e-3, 1e-3}, {2.5e-3, 7e-4, 1.5e-3}};
    for (int n = 1; n <= 8; ++n) {
        const double x[3] = {S->CX(n), S->CY(n), S->CZ(n)};
        for (int i = 0; i < 3; ++i) {
            S->DUDOF(3 * (n - 1) + i + 1) = G[i][0] * x[0] + G[i][1] * x[1] + G[i][2] * x[2];
        }
    }
    // Strain order is xx, yy, zz, xy, yz, zx, with shears as the sum of both derivatives, not half
    // of it: xy is 2e-3 + 5e-4 = 2.5e-3.
    const double expected[6] = {G[0][0], G[1][1], G[2][2], G[0][1] + G[1][0],
                                G[1][2] + G[2][1], G[2][0] + G[0][2]};
    for (int g = 1; g <= 8; ++g) {
        point(1, g);
        EXPECT_GT(P.DETJ, 0.0);
        for (int k = 1; k <= 24; ++k) {
            for (int i = 1; i <= 6; ++i) ASSERT_EQ(P.BMT(k, i), P.BM(i, k));
        }
        Vec6 DEPS;
        // The first 0 is the pass count and the second the temperature switch; with the switch
        // off, the result is B u alone.
        STRN8(1, g, *S, P, R, 0, 0, DEPS);
        for (int i = 1; i <= 6; ++i) EXPECT_NEAR(DEPS(i), expected[i - 1], 1e-14) << g << ' ' << i;
    }
}

TEST_F(HexaTest, FlatElementHasZeroDeterminantAndAddsNothing) {
    box(1, 1, 1.0, 1.0, 0.0);  // all nodes in the plane z = 0
    // Every z is exactly 0, so a whole direction of the Jacobian vanishes without rounding and the
    // determinant can be compared exactly. The inverse is then expected to be all zeros, not
    // infinite or left over from an earlier point.
    for (int g = 1; g <= 8; ++g) {
        point(1, g);
        EXPECT_EQ(P.DETJ, 0.0);
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= 3; ++j) EXPECT_EQ(P.XJI(i, j), 0.0);
        }
    }
    stiffness(1, 1.0, 0.2);
    Vec6 SIGN;
    // Nonzero stresses make sure that zero forces come from the flat geometry and not from the
    // load. P still holds point 8 here.
    for (int i = 1; i <= 6; ++i) SIGN(i) = 1.0 + i;
    FINT8(1, SIGN, P, *S);
    for (int i = 1; i <= 24; ++i) {
        EXPECT_EQ(S->FIDOF(i), 0.0);
        for (int j = 1; j <= 24; ++j) EXPECT_EQ(S->GK(i, j), 0.0);
    }
}

TEST(Dmat, IsotropicEntries) {
    struct Case {
        double E, nu, d11, d12, d44;
    };
    // For E = 1 and nu = 0.25 the common factor E / ((1 + nu)(1 - 2 nu)) is 1 / (1.25 * 0.5) =
    // 1.6. Times 1 - nu it gives 1.2, times nu 0.4, and the shear term E / (2 (1 + nu)) is 0.4.
    for (const Case& k : {Case{1.0, 0.0, 1.0, 0.0, 0.5}, Case{1.0, 0.25, 1.2, 0.4, 0.4},
                          Case{30000.0, 0.2, 30000.0 / 0.6 / 1.2 * 0.8, 30000.0 / 0.6 / 1.2 * 0.2,
                               12500.0}}) {
        Mat66 DM;
        // Filling with a foreign value shows that DMAT writes all 36 entries, the zeros included,
        // and does not count on a cleared matrix.
        DM.fill(99.0);
        DMAT(k.E, k.nu, DM);
        for (int i = 1; i <= 6; ++i) {
            for (int j = 1; j <= 6; ++j) {
                double want = 0.0;
                if (i <= 3 && j <= 3) want = i == j ? k.d11 : k.d12;
                if (i >= 4 && i == j) want = k.d44;
                EXPECT_NEAR(DM(i, j), want, 1e-12 * k.E) << k.nu << ' ' << i << ' ' << j;
            }
        }
    }
}

TEST_F(HexaTest, UnitCubeStiffnessIsSymmetricAndFreeOfRigidModes) {
    box(1, 1, 1, 1, 1);
    stiffness(1, 1.0, 0.0);
    const auto& K = S->GK;
    // Exact integral for the unit cube, nu = 0: (1 + 0.5 + 0.5) / 9.
    EXPECT_NEAR(K(1, 1), 2.0 / 9.0, GAUSS_TOL);
    for (int i = 1; i <= 24; ++i) {
        for (int j = 1; j <= 24; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-15) << i << ' ' << j;
        EXPECT_GT(K(i, i), 0.0);
    }
    // Three translations and three small rotations produce no force.
    for (int mode = 0; mode < 6; ++mode) {
        // One entry more than the 24 dofs, so that u can use the same 1-based index as K; u[0]
        // stays unused.
        std::vector<double> u(25, 0.0);
        for (int n = 1; n <= 8; ++n) {
            const double x = S->CX(n), y = S->CY(n), z = S->CZ(n);
            double d[3] = {0, 0, 0};
            if (mode < 3) d[mode] = 1.0;
            // The comma keeps both assignments under the one if. The field (-y, x, 0) has shear
            // du/dy + dv/dx = -1 + 1 = 0 and no normal strain, so it must cost no force.
            if (mode == 3) d[0] = -y, d[1] = x;  // about z
            if (mode == 4) d[1] = -z, d[2] = y;  // about x
            if (mode == 5) d[2] = -x, d[0] = z;  // about y
            for (int m = 0; m < 3; ++m) u[3 * (n - 1) + m + 1] = d[m];
        }
        for (int i = 1; i <= 24; ++i) {
            double f = 0.0;
            for (int j = 1; j <= 24; ++j) f += K(i, j) * u[j];
            EXPECT_NEAR(f, 0.0, 1e-14) << mode << ' ' << i;
        }
    }
}

// Dofs map through ICON to 3(n - 1) + m and then through IPOS.
TEST_F(HexaTest, AssemblyFollowsConnectivityAndPositions) {
    box(1, 1, 1, 1, 1);
    stiffness(1, 1.0, 0.3);
    // Reference copy by local dof, zero-based and row by row. It has to be taken before the store
    // is replaced below.
    std::vector<double> ref(24 * 24);
    for (int i = 1; i <= 24; ++i) {
        for (int j = 1; j <= 24; ++j) ref[(i - 1) * 24 + (j - 1)] = S->GK(i, j);
    }

    S = makeStore();
    for (int k = 1; k <= MXDOF; ++k) S->IPOS(k) = MXDOF + 1 - k;
    box(2, 9, 1, 1, 1);
    for (int a = 1; a <= 8; ++a) {  // scattered, decreasing node numbers
        // Gives nodes 37, 34, down to 16. Only 16 lies among the source nodes 9 to 16, and it is
        // reached at a = 8, where it is copied onto itself, so no source is overwritten before it
        // is read.
        const int n = 40 - 3 * a;
        S->ICON(a, 2) = n;
        S->CX(n) = S->CX(8 + a);
        S->CY(n) = S->CY(8 + a);
        S->CZ(n) = S->CZ(8 + a);
    }
    stiffness(2, 1.0, 0.3);
    for (int a = 1; a <= 8; ++a) {
        for (int b = 1; b <= 8; ++b) {
            for (int m = 1; m <= 3; ++m) {
                for (int k = 1; k <= 3; ++k) {
                    const int I = 3 * (S->ICON(a, 2) - 1) + m;
                    const int J = 3 * (S->ICON(b, 2) - 1) + k;
                    const double want = ref[(3 * (a - 1) + m - 1) * 24 + (3 * (b - 1) + k - 1)];
                    // Equality is exact because both runs do the same arithmetic on the same
                    // coordinates and differ only in where the entries go. For a = 1 and m = 1,
                    // node 37 gives I = 109 and row MXDOF - 108.
                    ASSERT_EQ(S->GK(MXDOF + 1 - I, MXDOF + 1 - J), want)
                        << a << ' ' << b << ' ' << m << ' ' << k;
                }
            }
        }
    }
}

TEST_F(HexaTest, ElementsSharingNodesAddTheirEntries) {
    // Two unit cubes side by side along x sharing the face x = 1.
    box(1, 1, 1, 1, 1);
    box(2, 9, 1, 1, 1, 1.0);
    const int shared[4][2] = {{2, 1}, {3, 4}, {6, 5}, {7, 8}};  // (slot in 1, slot in 2)
    // Rewires slots 1, 4, 5 and 8 of element 2 to nodes 2, 3, 6 and 7. The coordinates coincide,
    // so its shape is unchanged, and the nodes 9, 12, 13 and 16 that box gave it drop out of the
    // connectivity.
    for (const auto& s : shared) S->ICON(s[1], 2) = S->ICON(s[0], 1);
    stiffness(1, 1.0, 0.0);
    const double single = S->GK(4, 4);  // x-dof of node 2 from element 1 only
    stiffness(2, 1.0, 0.0);
    // Element 2 has the same shape and material, so by the symmetry of the cube it adds the same
    // amount at the shared node. Node 1 belongs to element 1 only and keeps the single value.
    EXPECT_NEAR(S->GK(4, 4), 2 * single, 1e-15);
    EXPECT_NEAR(S->GK(1, 1), single, 1e-15);
}

// The stiffness (over the nonzero entries of BM), strains and forces from
// the kept geometry against the full products of the plain formulas
// (BMT * DM * BM, BM * u, BMT * SIG * DETJ) on the points JACOB and BMAT
// give: the same bits, on a distorted element with every displacement
// nonzero; and after a node moves, update() forms the element anew.
TEST_F(HexaTest, KeptGeometryGivesTheFullProductsBitForBit) {
    const double pert[8][3] = {{0.1, -0.05, 0.02}, {0.3, 0.1, -0.1}, {-0.2, 0.15, 0.05},
                               {0.05, -0.1, 0.2},  {-0.1, 0.2, 0.1}, {0.2, -0.2, 0.3},
                               {0.1, 0.1, -0.15},  {-0.15, 0.05, 0.1}};
    box(1, 1, 2.0, 1.5, 1.0, 3.7, -1.1, 12.3);
    S->NEL = 1;
    S->EMOD(1) = 31000.0;
    S->PRAT(1) = 0.2;
    for (int k = 1; k <= 24; ++k) S->DUDOF(k) = 1e-4 * std::sin(1.3 * k) + (k % 5 == 0 ? 0.0 : 1e-9 * k);
    // Declared outside the loop so that the second round starts with the geometry of the unmoved
    // box, which update() has to replace.
    HexGeometry G;
    for (int moved = 0; moved <= 1; ++moved) {
        if (moved == 1)
            for (int a = 1; a <= 8; ++a) {
                S->CX(a) += pert[a - 1][0];
                S->CY(a) += pert[a - 1][1];
                S->CZ(a) += pert[a - 1][2];
            }
        G.update(*S, R);
        Mat66 DM;
        DMAT(S->EMOD(1), S->PRAT(1), DM);
        HexStiffWork W;
        // The element matrix is read from W.EKE and compared by local dof, so this check does not
        // pass through ICON or IPOS.
        hexStiffness(*S, 1, G, W);
        Mat24 full;
        full.fill(0.0);
        Vec<double, 24> forces;
        forces.fill(0.0);
        for (int g = 1; g <= 8; ++g) {
            point(1, g);
            for (int l = 1; l <= 24; ++l)
                for (int k = 1; k <= 24; ++k) {
                    // The order of the sums is part of the test: BMT * DM first, then times BM,
                    // then times DETJ. Floating-point addition and multiplication are not
                    // associative, so regrouping could change the last bits and break the exact
                    // comparisons below.
                    double t2 = 0.0;
                    for (int j = 1; j <= 6; ++j) {
                        double t1 = 0.0;
                        for (int i = 1; i <= 6; ++i) t1 += P.BMT(k, i) * DM(i, j);
                        t2 += t1 * P.BM(j, l);
                    }
                    full(k, l) += P.DETJ * t2;
                }
            // Separate from P, which holds the directly computed point, so that stored and fresh
            // geometry can be compared entry by entry.
            HexPoint kept;
            G.point(1, g, kept);
            Vec6 DEPS, SIG;
            STRN8(1, g, *S, kept, R, 1, 0, DEPS);
            for (int i = 1; i <= 6; ++i) {
                double e = 0.0;
                for (int k = 1; k <= 24; ++k) e += P.BM(i, k) * S->DUDOF(k);
                ASSERT_EQ(DEPS(i), e) << moved << ' ' << g << ' ' << i;
                // Made-up stresses that vary with component and point; they need not follow from
                // the strains, as FINT8 is tested on its own.
                SIG(i) = 1000.0 * std::cos(i + g);
            }
            for (int k = 1; k <= 24; ++k) {
                double f = 0.0;
                // DETJ is multiplied inside the sum, and f is added to the total once per point,
                // again to keep the rounding the same.
                for (int i = 1; i <= 6; ++i) f += P.BMT(k, i) * SIG(i) * P.DETJ;
                forces(k) += f;
            }
            ASSERT_EQ(kept.DETJ, P.DETJ);
            for (int k = 1; k <= 24; ++k) {
                for (int i = 1; i <= 6; ++i) ASSERT_EQ(kept.BM(i, k), P.BM(i, k)) << moved << ' ' << g;
                for (int i = 1; i <= 6; ++i) ASSERT_EQ(kept.BMT(k, i), P.BMT(k, i));
            }
            FINT8(1, SIG, kept, *S);
        }
        for (int k = 1; k <= 24; ++k) {
            for (int l = 1; l <= 24; ++l) ASSERT_EQ(W.EKE(k, l), full(k, l)) << moved << ' ' << k << ' ' << l;
            ASSERT_EQ(S->FIDOF(k), forces(k)) << moved << ' ' << k;
            // FINT8 adds to FIDOF, so it is cleared for the second round; forces starts from zero
            // by itself because it is declared inside the loop.
            S->FIDOF(k) = 0.0;
        }
    }
}

TEST(Detge, RejectsInvalidArguments) {
    std::array<double, 9> A{};
    struct Case {
        int lda, n;
        double eps;
    };
    // In turn: order zero, leading dimension below the order, a threshold of zero, and a negative
    // order. Each has to give the error code 30000.
    for (const Case& k : {Case{3, 0, 1e-16}, Case{2, 3, 1e-16}, Case{3, 3, 0.0}, Case{3, -1, 1e-16}}) {
        double det = 7.0;
        int ier = 0;
        DETGE(A.data(), k.lda, k.n, k.eps, det, ier);
        EXPECT_EQ(ier, 30000) << k.n << ' ' << k.lda;
    }
}

TEST(Detge, DeterminantWithInterchangesAndSingularMatrix) {
    // Column-major [[0,2,1],[1,0,3],[4,1,0]]: det 25, needs pivoting.
    std::array<double, 9> A = {0, 1, 4, 2, 0, 1, 1, 3, 0};
    double det = 0.0;
    int ier = -1;
    DETGE(A.data(), 3, 3, PIVOT_EPS, det, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_NEAR(det, 25.0, 1e-13);

    // One interchange flips the sign; leading dimension larger than N.
    std::array<double, 8> B = {0, 3, 9, 9, 2, 1, 9, 9};  // [[0,2],[3,1]] with LDA 4
    // The 9s fill rows 3 and 4 of each column and must not enter the result: 0 * 1 - 2 * 3 = -6.
    DETGE(B.data(), 4, 2, PIVOT_EPS, det, ier);
    EXPECT_NEAR(det, -6.0, 1e-14);

    std::array<double, 9> Z = {1, 2, 4, 2, 4, 8, 5, 1, 2};  // column 2 = 2 * column 1
    // The old value 5 shows that the zero is really written. A singular matrix is a valid result
    // here with ier 0, whereas MINVLU reports it through ier.
    det = 5.0;
    DETGE(Z.data(), 3, 3, PIVOT_EPS, det, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(det, 0.0);
}

TEST(Minvlu, RejectsInvalidArguments) {
    std::array<double, 4> A{};
    struct Case {
        int lda, n;
        double eps;
    };
    // The array has only four entries, so an order of 1001 must be refused before any element is
    // touched, even though the leading dimension matches.
    for (const Case& k : {Case{1001, 1001, 1e-16}, Case{2, 0, 1e-16}, Case{1, 2, 1e-16}, Case{2, 2, -1.0}}) {
        int ier = 0;
        MINVLU(A.data(), k.lda, k.n, k.eps, ier);
        EXPECT_EQ(ier, 30000) << k.n;
    }
}

TEST(Minvlu, SingularMatrixReportsTheColumn) {
    struct Case {
        std::array<double, 9> a;
        int col;
    };
    // ier names the column where no usable pivot is left. Dependent rows show up late: in the
    // second case columns 1 and 2 still have pivots and only column 3 is reduced to zero. In the
    // third, column 1 is zero from the start.
    for (const Case& k : {Case{{1, 2, 4, 2, 4, 8, 5, 1, 2}, 2},    // column 2 = 2 * column 1
                          Case{{1, 2, 1, 2, 4, 1, 3, 6, 1}, 3},    // row 2 = 2 * row 1
                          Case{{0, 0, 0, 1, 2, 3, 4, 5, 7}, 1}}) {
        std::array<double, 9> A = k.a;
        int ier = 0;
        MINVLU(A.data(), 3, 3, PIVOT_EPS, ier);
        EXPECT_EQ(ier, k.col);
    }
}

TEST(Minvlu, InverseOfThreeByThreeAgainstHandValues) {
    // [[0,2,1],[1,0,3],[4,1,0]] stored with leading dimension 5; the padding
    // rows must be left alone.
    std::array<double, 15> A = {0, 1, 4, -9, -9, 2, 0, 1, -9, -9, 1, 3, 0, -9, -9};
    int ier = -1;
    MINVLU(A.data(), 5, 3, PIVOT_EPS, ier);
    ASSERT_EQ(ier, 0);
    const double inv[3][3] = {{-3, 1, 6}, {12, -4, 1}, {1, 8, -2}};  // times 1/25
    for (int i = 0; i < 3; ++i) {
        // Column-major with leading dimension 5, so entry (i, j) is at j * 5 + i. Check: row (0,
        // 2, 1) times the first inverse column (-3, 12, 1) / 25 is 25 / 25 = 1.
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(A[j * 5 + i], inv[i][j] / 25.0, 1e-15) << i << j;
        EXPECT_EQ(A[i * 5 + 3], -9.0);
        EXPECT_EQ(A[i * 5 + 4], -9.0);
    }
}

TEST(Minvlu, LargerMatrixTimesInverseIsIdentity) {
    constexpr int N = 40;
    std::vector<double> A(N * N), B;
    unsigned s = 12345;
    for (double& v : A) {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same matrix in
        // every run. The next line maps the upper bits to steps of 0.001 from -1 to 1.
        s = s * 1103515245u + 12345u;
        v = static_cast<double>((s >> 16) % 2001) / 1000.0 - 1.0;
    }
    // MINVLU inverts in place, so the original is kept for the product.
    B = A;
    int ier = -1;
    MINVLU(B.data(), N, N, PIVOT_EPS, ier);
    ASSERT_EQ(ier, 0);
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            double v = 0.0;
            for (int k = 0; k < N; ++k) v += A[k * N + i] * B[j * N + k];
            EXPECT_NEAR(v, i == j ? 1.0 : 0.0, 1e-11) << i << ' ' << j;
        }
    }
}

// Adds a material and a uniform temperature rise of 20 on a unit cube. The displacements are left
// as makeStore gives them, and the tests rely on these being zero.
class HexaStrainTest : public HexaTest {
protected:
    void SetUp() override {
        // Must run first: without it the Gauss rule and IPOS would not be filled.
        HexaTest::SetUp();
        box(1, 1, 1, 1, 1);
        S->ALPHA(1) = 1e-5;
        S->EMOD(1) = 1.0;
        S->PRAT(1) = 0.25;
        for (int n = 1; n <= 8; ++n) S->DTEMP(n) = 20.0;
    }
};

TEST_F(HexaStrainTest, ThermalStrainOnlyInTheFirstPass) {
    const double a = 1e-5, dT = 20.0;
    for (int g = 1; g <= 8; ++g) {
        point(1, g);
        Vec6 DEPS, DSIG;
        STRN8(1, g, *S, P, R, 0, 1, DEPS);
        // The thermal part is subtracted: -1e-5 * 20 = -2e-4 in the three normal strains and
        // nothing in the shears. STRS8 then doubles it to -4e-4.
        for (int i = 1; i <= 6; ++i) EXPECT_NEAR(DEPS(i), i <= 3 ? -a * dT : 0.0, 1e-18) << g;
        STRS8(1, *S, DEPS, DSIG);
        // E = 1, nu = 0.25: each normal stress is E/(1 - 2nu) times the strain.
        for (int i = 1; i <= 6; ++i) EXPECT_NEAR(DSIG(i), i <= 3 ? -2 * a * dT : 0.0, 1e-17);

        STRN8(1, g, *S, P, R, 1, 1, DEPS);  // correction pass
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(DEPS(i), 0.0);
        STRN8(1, g, *S, P, R, 0, 0, DEPS);  // no temperature loading
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(DEPS(i), 0.0);
    }
}

TEST_F(HexaStrainTest, ThermalStrainInterpolatesNodalTemperatures) {
    // dT = 10 x at the nodes; the point value is SHP-weighted.
    for (int n = 1; n <= 8; ++n) S->DTEMP(n) = 10.0 * S->CX(n);
    S->DUDOF(4) = 0.5;  // x of node 2: adds a mechanical part as well
    for (int g = 1; g <= 8; ++g) {
        point(1, g);
        Vec6 mech, DEPS;
        // Pass 1 leaves the thermal part out even with the switch on, so the same displacements
        // give the mechanical strain alone for comparison with pass 0.
        STRN8(1, g, *S, P, R, 1, 1, mech);
        STRN8(1, g, *S, P, R, 0, 1, DEPS);
        // Maps xi from [-1, 1] to the cube's [0, 1]. The points lie at x of about 0.2113 or
        // 0.7887, where the temperature rise is 2.113 or 7.887.
        const double x = (1.0 + R.GPXI(g)) / 2.0;
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(DEPS(i), mech(i) - 1e-5 * 10.0 * x, 1e-15);
        for (int i = 4; i <= 6; ++i) EXPECT_EQ(DEPS(i), mech(i));
        EXPECT_NE(mech(1), 0.0);
    }
}

TEST_F(HexaStrainTest, UniformStressGivesBalancedFaceForces) {
    Vec6 SIGN;
    SIGN.fill(0.0);
    SIGN(1) = 3.0;  // sigma_x
    SIGN(4) = 2.0;  // tau_xy
    for (int g = 1; g <= 8; ++g) {
        point(1, g);
        // Each call adds one point's share, so the nodal forces are complete only after all eight
        // points.
        FINT8(1, SIGN, P, *S);
    }
    double sum[3] = {0, 0, 0};
    for (int n = 1; n <= 8; ++n) {
        for (int m = 0; m < 3; ++m) sum[m] += S->FIDOF(3 * (n - 1) + m + 1);
        // Each face carries its traction over four corners of area 1/4.
        const double fx = 0.25 * (3.0 * SX[n - 1] + 2.0 * SY[n - 1]);
        const double fy = 0.25 * 2.0 * SX[n - 1];
        EXPECT_NEAR(S->FIDOF(3 * (n - 1) + 1), fx, GAUSS_TOL) << n;
        EXPECT_NEAR(S->FIDOF(3 * (n - 1) + 2), fy, GAUSS_TOL) << n;
        EXPECT_NEAR(S->FIDOF(3 * (n - 1) + 3), 0.0, 1e-15) << n;
    }
    for (double s : sum) EXPECT_NEAR(s, 0.0, 1e-14);
}

}  // namespace
}  // namespace ts
