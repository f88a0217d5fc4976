#pragma once
// ModelStore: the single store of all model data for the whole run.
//
// Input items are written once by the input stage; model items are rebuilt at
// every step by STEPMD; the solution state accumulates over the run and is
// never reset.  Everything starts at zero.  The store is large (the dense
// global matrix alone is MXDOF x MXDOF doubles): create it on the heap with
// makeStore().
#include <memory>
#include <string>

#include "model/arrays.hpp"
#include "model/capacity.hpp"

namespace ts {

struct ModelStore {
    // ---------------------------------------------------------- run control
    std::string NAM;            // base name as fetched from the command line (<= 70 characters)
    int NSTEP = 0;              // number of time steps (time points - 1)
    int ITS = 0;                // current step, 1..NSTEP
    double TIME = 0.0;          // time of the current step in days (end of step after STEPMD)
    int NTP = 0;                // temperatures per time point, from the history header
    Vec<double, MXSECN> TPRE;   // section nodal temperatures at the start of the step
    Vec<double, MXSECN> TNOW;   // section nodal temperatures at the end of the step
    int ITMAX = 0;              // maximum number of correction passes per step
    bool DENSE = false;         // free block solved by the dense reference solver only

    // ---------------------------------------------------------- input: parameter and history file
    int NPT = 0;                // cross-section node count
    int NELH = 0;               // line count of the skipped element block
    int NSS = 0;                // number of bars
    int NSKP = 0;               // line count of a skipped block
    int NGRP = 0;               // number of placement groups
    int NTIM = 0;               // number of time points
    double ALPHA0 = 0.0;        // thermal expansion coefficient of solid and bars
    double ES = 0.0;            // Young's modulus of the bars
    Vec<int, MXGRP> NSKG;       // skipped lines per group
    Vec<int, MXGRP> NBREC;      // bar-count records per group
    Vec<int, MXGRP> IPLC;       // time point at which a group is placed
    Mat<int, MXBREC, MXGRP> NBG;          // bar counts of the records of each group
    Vec<double, MXTIM> TIMES;             // time of each time point, days
    Mat<double, MXGRP, MXTIM> PTAB;       // first value of the paired table (stored, unused)
    Mat<double, MXGRP, MXTIM> QTAB;       // joint strength by group and time point
    Mat<double, MXGRP, MXTIM> ETAB;       // Young's modulus of the solid by group and time point
    Vec<double, MXGRP> SPRA;    // axial load factor per group
    Vec<double, MXGRP> SPRB;    // bending load factor per group

    // ---------------------------------------------------------- input: section mesh, bars, extrusion
    int NELC = 0;               // element records of the section mesh
    Vec<double, MXSECN> XS;     // section node coordinates
    Vec<double, MXSECN> YS;
    Mat<int, 4, MXSECE> KON;    // corners of each section element, counter-clockwise from lower left
    Vec<int, MXGRP> IGFST;      // first and last section element of each group
    Vec<int, MXGRP> IGLST;
    Vec<double, MXBAR> BX;      // bar position in the section and bar area
    Vec<double, MXBAR> BY;
    Vec<double, MXBAR> BA;
    double THK = 0.0;           // member length along the axis
    int NLAY = 0;               // number of solid layers
    double PKN = 0.0;           // joint spring stiffness per unit area
    double PCD1 = 0.0;          // softening multipliers of the joint law
    double PCD2 = 0.0;
    Vec<double, MXGRP> PRG;     // Poisson's ratio per group
    Vec<double, MXBAR> FYBAR;   // yield stress per bar
    Vec<double, MXBAR> ALPB;    // bond law per bar element: exponent of the ascending branch
    Vec<double, MXBAR> SLIP1;   //   slip at peak bond stress
    Vec<double, MXBAR> RSLP2;   //   s2 / s1
    Vec<double, MXBAR> RSLP3;   //   s3 / s1
    Vec<double, MXBAR> TAUMX;   //   peak bond stress

    // ---------------------------------------------------------- model of the step
    int NNODE = 0;              // solid nodes, (NLAY + 2) * NPT
    int IELS = 0;               // solid elements per layer
    int NEL = 0;                // solid elements
    int NSNODE = 0;             // steel nodes
    int NSEL = 0;               // bar elements
    int NBNODE = 0;             // beam nodes
    int NBEL = 0;               // beam elements
    int NPAIR = 0;              // node pairs of the top joint
    Vec<double, MXNODE> CX;     // node coordinates; CX runs along the member axis
    Vec<double, MXNODE> CY;
    Vec<double, MXNODE> CZ;
    Mat<int, 8, MXREC> ICON;    // connectivity records: solids, then bars, then the beam
    Mat<int, 6, MXNODE> IB;     // restraint flags (IBX IBY IBZ IBSX IBSY IBSZ), 1 = restrained
    Vec<int, MXNODE> IDN;       // 1 = axial displacement slaved to the beam node
    Vec<int, MXREC> ISURF;      // tie code of each solid element (1 = face tied to a beam node)
    Vec<int, MXREC> IBEAM;      // beam node a tied solid element is tied to
    Vec<double, MXREC> EMOD;    // Young's modulus, Poisson's ratio, expansion coefficient per solid element
    Vec<double, MXREC> PRAT;
    Vec<double, MXREC> ALPHA;
    Vec<double, MXNODE> DTEMP;  // temperature increment of the step per solid node
    int IPAIR = 0;              // family flags: joint pairs, bars, temperature loading, beam
    int ISTEEL = 0;
    int ITHERM = 0;
    int IBMFAM = 0;
    Vec<int, MXBAR> IHOST;      // host solid element of each bar element ("Include Elem")
    Vec<int, MXBAR> ISSURF;     // tie code of each bar element (1 = first node tied)
    int IPNST = 0;              // number of bars counted as present
    Vec<double, MXBAR> BDT;     // temperature increment of each bar in the step
    Vec<int, MXBAR> IELB;       // section element holding each bar (bar temperature search)
    double ALPHS = 0.0;         // expansion coefficient applied to the bars
    Mat<int, 2, MXNODE> NPR;    // node pairs: (node of the fixed copy, node of the top layer)
    Mat<double, 3, MXNODE> PSA; // joint springs: tributary area, stiffness per area, strength
    Mat<double, 3, MXNODE> PKA;
    Mat<double, 3, MXNODE> PSTR;
    Vec<double, MXBAR> FYSTL;   // yield stress, modulus and area of each bar element
    Vec<double, MXBAR> ESTL;
    Vec<double, MXBAR> ASTL;
    Vec<double, MXREC> BEA;     // beam: axial stiffness, bending x-z, bending x-y, coupling
    Vec<double, MXREC> BEIY;
    Vec<double, MXREC> BEIZ;
    Vec<double, MXREC> BEIYZ;
    double EAS = 0.0;           // section resultants of the step
    double EIS = 0.0;
    double YCS = 0.0;
    double EPS0 = 0.0;
    double CRV0 = 0.0;
    Vec<double, MXDOF> FLOAD;   // nodal load vector of the step
    Vec<int, 4> LDOF;           // residual-feedback dofs and their factors
    Vec<double, 2> LFAC;

    // working items of the model generation
    double ZTOP = 0.0;          // axial coordinate of the top solid layer
    double DZ = 0.0;            // layer thickness
    Vec<double, MXGRP> EMODG;   // Young's modulus of each group for the step
    Vec<int, MXGRP> NBARG;      // bars of each group
    int NACT = 0;               // highest placed group of the step
    Vec<double, MXBAR> BAE;     // bar areas used in the step
    Vec<int, MXBAR> IBH;        // first-layer host of each bar; kept from step to step
    Vec<double, MXSECN> AREAJ;  // tributary area of each section node
    int KROW = 0;               // section nodes in the first row

    // ---------------------------------------------------------- global system of the step
    int NDOF = 0;               // degrees of freedom
    int NEQ = 0;                // equations = NRES + NFRE
    int NRES = 0;               // restrained equations
    int NFRE = 0;               // free equations
    Vec<int, MXDOF> IEQ;        // equation number of each dof; 0 when eliminated
    Vec<int, MXDOF> IPOS;       // row and column of each dof in GK: free, restrained, eliminated
    Vec<int, MXDOF> LRES;       // restrained equations in dof order
    Vec<int, MXDOF> LFRE;       // free equations in dof order
    Mat<double, MXDOF, MXDOF> GK;  // dense global stiffness, addressed by position
    Vec<double, MXDOF> PRESC;   // prescribed increments of restrained equations (stay zero)
    Vec<int, MXDOF> IPIV;       // pivot rows of the factorised free block

    // ---------------------------------------------------------- solution state
    Vec<double, MXDOF> RHS;     // load vector of the first pass, by equation
    Vec<double, MXDOF> RESID;   // residual after the last pass, by equation
    Vec<double, MXDOF> FINTE;   // internal forces of the pass, by equation
    Vec<double, MXDOF> DUEQ;    // displacement increment of the pass, by equation
    Vec<double, MXDOF> FTOT;    // accumulated external force including reactions, by equation
    Vec<double, MXDOF> FIDOF;   // internal forces of the pass, by dof
    Vec<double, MXDOF> DUDOF;   // displacement increment of the pass, by dof
    Vec<double, MXDOF> UDOF;    // accumulated displacement, by dof
    Arr3<double, 6, 8, MXREC> SIG;  // total stress at each integration point of each solid
    int ITER = 0;               // pass state: 0 first pass / converged, else next correction pass
    double CONV = 0.0;          // convergence measure of the last pass
    double FMAX = 0.0;          // running maxima of the squared internal-force norms
    double FMAXP = 0.0;

    // joint springs: stress of the pass and history of the law
    Mat<double, MXNODE, 3> PSIG;
    Mat<double, MXNODE, 3> PDLST;
    Mat<double, MXNODE, 3> PFLST;
    Mat<double, MXNODE, 3> PDMIN;
    Mat<double, MXNODE, 3> PDMAX;
    Mat<int, MXNODE, 3> IPYLD;
    Mat<double, MXNODE, 3> PSFRZ;

    // result and envelope tables of the bars (kind 2) and their bond (kinds 3..8)
    Mat<double, MXBAR, MXKIND> RSLT;
    Mat<double, MXBAR, MXKIND> RSLTC;
    Mat<double, MXBAR, MXKIND> ENVMIN;
    Mat<double, MXBAR, MXKIND> ENVMNC;
    Mat<double, MXBAR, MXKIND> ENVMAX;
    Mat<double, MXBAR, MXKIND> ENVMXC;
    Mat<double, MXBAR, MXKIND> ENVLST;
    Mat<double, MXBAR, MXKIND> ENVLSC;
    Vec<double, MXBAR> ETHS;    // minus the accumulated thermal strain of each bar element
    Vec<double, MXBAR> EREF;    // total strain of a bar element when it became present

    // beam section forces at the two integration points, by connectivity record
    Mat<double, 2, MXREC> BNF;
    Mat<double, 2, MXREC> BMF;
};

// A zero-filled store on the heap.
std::unique_ptr<ModelStore> makeStore();

}  // namespace ts

namespace ts {

// Adds the element-matrix entry (i, j) of dofs i and j into the global matrix.
// Every element routine assembles through this one place, so that the
// storage of the global matrix can change without touching the elements.
inline void addGK(ModelStore& S, int dofI, int dofJ, double v) {
    S.GK(S.IPOS(dofI), S.IPOS(dofJ)) += v;
}

}  // namespace ts
